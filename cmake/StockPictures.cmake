# The stock button pictures, named once: the window's list of them
# (through the generated ui/stockpictures.h), the copies beside the program,
# the help's copies and the generator's check all come from here.
set(TOLLENDAR_STOCK_BUTTONS)
foreach(n RANGE 1 18)
  list(APPEND TOLLENDAR_STOCK_BUTTONS egold${n}.jpg)
endforeach()
foreach(n RANGE 13 21)
  list(APPEND TOLLENDAR_STOCK_BUTTONS sp${n}.jpg)
endforeach()
# With the placeholder, every picture the program expects beside itself.
set(TOLLENDAR_STOCK_PICTURES NoImage.jpg ${TOLLENDAR_STOCK_BUTTONS})

list(TRANSFORM TOLLENDAR_STOCK_BUTTONS PREPEND "    \"" OUTPUT_VARIABLE stock_entries)
list(TRANSFORM stock_entries APPEND "\",")
list(JOIN stock_entries "\n" stock_entries)
tollendar_generated_header(stock_header ui stockpictures.h)
file(CONFIGURE OUTPUT "${stock_header}" CONTENT
"#pragma once
// Generated from cmake/StockPictures.cmake.
namespace tollendar {
// The stock button pictures, in the order the picture list offers them.
inline constexpr const char *StockPictureNames[] = {
@stock_entries@
};
} // namespace tollendar
" @ONLY)
