/*
 * Has an empty body, because COM apartments exist only on Windows.
 */
#include "app/apartment.h"

namespace tollendar {

void enterSingleThreadedApartment() {}

} // namespace tollendar
