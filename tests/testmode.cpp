// Linked into every test program: Qt's standard folders in test mode from the
// start, so that what the file dialogs remember (the last folders visited)
// goes to ~/.qttest and never into the user's own settings.
#include <QStandardPaths>
#include <QtGlobal>

namespace {

void enableTestMode()
{
    QStandardPaths::setTestModeEnabled(true);
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(enableTestMode)
