// How the program starts, shared by its main and the benchmarks that start it the
// same way: what must be set before the application object exists, and the names
// it is given once it does.
#pragma once

namespace programstart {

// Before QApplication is made.
void beforeApplication();
// Once QApplication is made.
void nameApplication();

} // namespace programstart
