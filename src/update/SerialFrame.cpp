/*
 * Gives the abstract frame base its virtual destructor, defined out of line.
 */
#include "SerialFrame.h"

SerialFrame::~SerialFrame() = default;
