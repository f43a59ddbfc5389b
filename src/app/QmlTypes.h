#pragma once

// Registers the C++ types the interface documents import (the video item,
// the link states), for the program and for the interface tests alike.
// Threading: call once on the GUI thread before the first document loads.
void registerQmlTypes();
