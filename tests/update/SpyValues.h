#pragma once

// The spy helpers live in tests/support/Spies.h; this name stays for the
// tests that include it.
#include "Spies.h"

namespace SpyValues = Spies;
