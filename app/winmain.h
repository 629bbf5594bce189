#pragma once

namespace tollendar {

// The desktop's four start arguments are taken and not used: the command
// line is read from the process itself when the window loads.
int WinMain(void *instance, void *previousInstance, const char *commandLine, int showState);

} // namespace tollendar
