// The install test's probe (tests/install/probe.cpp) as a Qt plug-in, which
// an installed tollendar.exe loads when QT_QPA_GENERIC_PLUGINS names it and
// QT_PLUGIN_PATH leads to it: the program under test is the installed one,
// unchanged. The probe attaches itself as the library is loaded; the
// plug-in makes nothing.
#include <QGenericPlugin>

class ProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "probe-plugin.json")

public:
    QObject *create(const QString &, const QString &) override { return nullptr; }
};

#include "probe-plugin.moc"
