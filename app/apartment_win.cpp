/*
 * Enters the apartment through COM, whose setting belongs to the calling thread alone.
 */
#include "app/apartment.h"

#include <objbase.h>

namespace tollendar {

void enterSingleThreadedApartment()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

} // namespace tollendar
