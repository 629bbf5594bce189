// The one replacement of a file that every writer uses: what stands at the
// target that is not a plain file, links, and names near the length limit.
#include "io/error.h"
#include "io/replacefile.h"
#include "tests/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using tollendar::Error;
using tollendar::replaceFile;

using testfiles::entries;

namespace {

// The error replaceFile gives, or an empty text when it wrote.
QString failure(const QString &path, const QByteArray &bytes = "new")
{
    // An empty text stands for success, so a test compares with QString() to say the write went
    // through. Only Error is caught; another exception would leave the function and fail the test.
    try {
        replaceFile(path, {bytes});
    } catch (const Error &error) {
        return error.message();
    }
    return {};
}

// Symbolic links as the tests make them: on Windows QFile::link makes
// shortcuts, which are files of their own.
bool makeLink(const QString &target, const QString &link)
{
#ifdef Q_OS_WIN
    // Returning false sends the callers to their QSKIP, so on Windows the link tests are skipped
    // and not failed.
    Q_UNUSED(target);
    Q_UNUSED(link);
    return false;
#else
    return QFile::link(target, link);
#endif
}

} // namespace

// Each test sets up its case in a QTemporaryDir of its own, calls failure() on a path there, and
// then checks the message, the bytes and the folder's entries. No test depends on another having
// run first.
class TestReplaceFile : public QObject {
    Q_OBJECT

private slots:
    void notARegularFileIsLeftAsItIs_data();
    void notARegularFileIsLeftAsItIs();
    void aChainOfLinksReplacesTheFileAtItsEnd();
    void linksInACircleAreAnError();
    void aLinkToNoFileYetMakesThatFile();
    void namesNearTheLengthLimit();
    void aWritableFileInAFolderThatIsNot();
    void aNameThatIsNotUtf8IsRefused();
};

void TestReplaceFile::notARegularFileIsLeftAsItIs_data()
{
    // The body matches these words one by one, and one it does not know falls through to the
    // device branch. A new kind therefore needs a branch there as well as a row here.
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe") << "fifo";
    QTest::newRow("socket") << "socket";
    QTest::newRow("character device") << "device";
    QTest::newRow("link to a pipe") << "link";
}

void TestReplaceFile::notARegularFileIsLeftAsItIs()
{
#ifndef Q_OS_UNIX
    QSKIP("pipes, sockets and device nodes in a folder are made here with POSIX calls");
#else
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("b.swf"));
    const QByteArray native = QFile::encodeName(target);
    if (kind == QLatin1String("fifo") || kind == QLatin1String("link")) {
        // For "link" the pipe gets a name of its own and b.swf becomes a link to it; for "fifo"
        // b.swf is the pipe itself.
        const QString fifo = kind == QLatin1String("link") ? dir.filePath(QStringLiteral("pipe")) : target;
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
        if (kind == QLatin1String("link"))
            QVERIFY(makeLink(fifo, target));
    } else if (kind == QLatin1String("socket")) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The comparison is strict to keep a zero byte at the end, which address{} has put there.
        // Where sun_path has 108 bytes, a path of 107 passes and one of 108 fails here instead of
        // overrunning the array.
        QVERIFY(size_t(native.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        QCOMPARE(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        // bind made the node in the folder, and closing the descriptor does not remove it, so the
        // socket still stands at the target for the check.
        close(fd);
    } else {
        // A null device of its own, so that a fault could never hit the system's.
        if (mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("making a device node needs the superuser");
    }
    // Taken after the setup, so the pipe and the link to it count among the names that must still
    // be there.
    const QStringList before = entries(dir.path());

    // The message names the path that was asked for, also when that is a link and the pipe lies
    // behind it. Opening a pipe for writing normally blocks until a reader comes, so a plain open
    // here could hang the test.
    QCOMPARE(failure(target),
             QStringLiteral("Could not write %1: it is not a regular file").arg(QDir::toNativeSeparators(target)));
    struct stat status {};
    QCOMPARE(stat(native.constData(), &status), 0); // through a link, as replaceFile looks
    QVERIFY(!S_ISREG(status.st_mode));
    QCOMPARE(entries(dir.path()), before); // and no temporary left behind
#endif
}

void TestReplaceFile::aChainOfLinksReplacesTheFileAtItsEnd()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("c.swf"));
    QVERIFY(testfiles::writeFile(file, "old"));
    // The order gives aa -> bb -> c.swf, two steps from the name given to the file.
    if (!makeLink(file, dir.filePath(QStringLiteral("bb"))) ||
        !makeLink(dir.filePath(QStringLiteral("bb")), dir.filePath(QStringLiteral("aa"))))
        QSKIP("no symbolic links are made here");

    QCOMPARE(failure(dir.filePath(QStringLiteral("aa"))), QString());
    QCOMPARE(testfiles::readFile(file), QByteArray("new"));
    // Renaming a new file onto aa would turn the link into a plain file and leave c.swf old; these
    // checks tell the two apart.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("aa"))).isSymLink());
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("bb"))).isSymLink());
    QCOMPARE(entries(dir.path()), (QStringList{"aa", "bb", "c.swf"}));
}

void TestReplaceFile::linksInACircleAreAnError()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("a.swf"));
    const QString b = dir.filePath(QStringLiteral("b.swf"));
    // The first link points at a name that does not exist yet, which a symbolic link allows; the
    // second closes the circle.
    if (!makeLink(b, a) || !makeLink(a, b))
        QSKIP("no symbolic links are made here");
    QCOMPARE(failure(a),
             QStringLiteral("Could not write %1: its links lead round in a circle").arg(QDir::toNativeSeparators(a)));
    QCOMPARE(entries(dir.path()), (QStringList{"a.swf", "b.swf"}));
}

void TestReplaceFile::aLinkToNoFileYetMakesThatFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString end = dir.filePath(QStringLiteral("end.swf"));
    // end.swf is never made here, so both links dangle until replaceFile writes through them.
    if (!makeLink(end, dir.filePath(QStringLiteral("middle"))) ||
        !makeLink(dir.filePath(QStringLiteral("middle")), dir.filePath(QStringLiteral("start.swf"))))
        QSKIP("no symbolic links are made here");
    QCOMPARE(failure(dir.filePath(QStringLiteral("start.swf"))), QString());
    QCOMPARE(testfiles::readFile(end), QByteArray("new"));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("middle"))).isSymLink());
}

// A legal name of 250 bytes is written; one over the limit fails with the
// system's own reason, and nothing is left behind.
void TestReplaceFile::namesNearTheLengthLimit()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // 246 + 4 = 250 bytes. With the usual limit of 255 for one name, a temporary named by adding
    // more than 5 bytes to the target's name would already be too long.
    const QString longest = dir.filePath(QString(246, u'x') + QStringLiteral(".swf"));
    QCOMPARE(failure(longest), QString());
    QCOMPARE(testfiles::readFile(longest), QByteArray("new"));
    // The first write made the file; this one replaces it, under the same long name.
    QCOMPARE(failure(longest, "again"), QString());
    QCOMPARE(testfiles::readFile(longest), QByteArray("again"));
#ifdef Q_OS_WIN
    QSKIP("the Windows name limit is counted in UTF-16 code units of the whole path");
#else
    // 300 + 4 = 304 bytes, past the usual limit of 255.
    const QString tooLong = dir.filePath(QString(300, u'x') + QStringLiteral(".swf"));
    const QString said = failure(tooLong);
    QVERIFY2(said.startsWith(QStringLiteral("Could not write %1: ").arg(QDir::toNativeSeparators(tooLong))),
             qPrintable(said));
    QVERIFY2(said.contains(QLatin1String("too long"), Qt::CaseInsensitive), qPrintable(said));
    QVERIFY2(!said.contains(QLatin1String("Unknown error")), qPrintable(said));
    QCOMPARE(entries(dir.path()), QStringList{QFileInfo(longest).fileName()});
#endif
}

// The folder refuses a temporary, the file itself may be written: it is
// rewritten in place, as a program that empties and rewrites a file would.
void TestReplaceFile::aWritableFileInAFolderThatIsNot()
{
#ifndef Q_OS_UNIX
    QSKIP("a Windows folder cannot be made read-only");
#else
    if (geteuid() == 0)
        QSKIP("the superuser writes into any folder: run as another user to test this");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(folder));
    const QString file = folder + QStringLiteral("/b.swf");
    // The old text is longer so that a rewrite without truncation shows: it would leave "newold
    // button, longer than the new one".
    QVERIFY(testfiles::writeFile(file, "an old button, longer than the new one"));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    // Results are only collected while the folder is locked. A failing QCOMPARE returns at once,
    // and the folder would then stay locked and keep QTemporaryDir from removing its contents.
    const QString said = failure(file);
    const QByteArray written = testfiles::readFile(file);
    const QString refusedNew = failure(folder + QStringLiteral("/new.swf"));
    const QStringList inFolder = entries(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(said, QString());
    QCOMPARE(written, QByteArray("new"));
    // A new file cannot be made there at all.
    QVERIFY2(refusedNew.contains(QLatin1String("ermission denied")), qPrintable(refusedNew));
    // Neither new.swf nor a temporary was left by the two calls.
    QCOMPARE(inFolder, QStringList{"b.swf"});
    // A read-only file there stays refused.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const QString refused = failure(file, "other");
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(refused, QStringLiteral("Could not write %1: the file is read-only").arg(file));
    QCOMPARE(testfiles::readFile(file), QByteArray("new"));
#endif
}

// "caf\xe9.swf" reaches Qt as "caf\uFFFD.swf", which is another file's name.
void TestReplaceFile::aNameThatIsNotUtf8IsRefused()
{
#ifdef Q_OS_WIN
    QSKIP("Windows names are UTF-16 and reach Qt as they are");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString theirs = dir.filePath(QStringLiteral("caf\uFFFD.swf"));
    QVERIFY(testfiles::writeFile(theirs, "someone else's button"));
    // The byte E9 opens a three-byte UTF-8 sequence, but a full stop follows, so decoding puts
    // U+FFFD in its place.
    const QString latin1 = QFile::decodeName(QFile::encodeName(dir.path()) + "/caf\xe9.swf");
    // The test rests on this: both names are now the same QString, so a write to latin1 would land
    // on the other file. It also means a file really named with U+FFFD is refused by the same
    // call.
    QCOMPARE(latin1, theirs); // what Qt makes of the name
    const QString said = failure(latin1);
    QVERIFY2(said.contains(QLatin1String("not UTF-8")), qPrintable(said));
    QCOMPARE(testfiles::readFile(theirs), QByteArray("someone else's button"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("caf\uFFFD.swf")});
#endif
}

QTEST_GUILESS_MAIN(TestReplaceFile)
#include "tst_replacefile.moc"
