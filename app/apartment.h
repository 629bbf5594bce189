#pragma once

namespace tollendar {

// Makes the calling thread a single-threaded apartment, as the shell's
// dialogs expect on Windows; elsewhere there is nothing to do.
void enterSingleThreadedApartment();

} // namespace tollendar
