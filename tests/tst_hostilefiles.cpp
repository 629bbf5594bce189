// Names, file types and disks that an attacker or an unlucky user brings to
// the file layer and to tollendar-make: a NUL inside a name, a pipe where a
// file is read, a full disk under a file rewritten in place, temporaries
// that must have no name while they are written, the kernel's information
// files as outputs, and the words that send the user the right way.
#include "cli/batch.h"
#include "cli/makebutton.h"
#include "files/buttonfile.h"
#include "files/textfile.h"
#include "io/error.h"
#include "io/readfile.h"
#include "io/replacefile.h"
#include "io/systemfile.h"
#include "output/inspection.h"
#include "swf/picture.h"
#include "tests/filesizelimit.h"
#include "tests/testfiles.h"
#include "tests/testpictures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <chrono>

#ifdef Q_OS_UNIX
#include <ctime>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#endif

using tollendar::Error;
using testfiles::entries;
using testfiles::Finished;
using testfiles::readFile;
using testfiles::runTool;
using testfiles::writeFile;
namespace systemfile = tollendar::systemfile;

namespace {

const QString NulReason =
    QStringLiteral("the name holds a NUL character (\\x00), which would cut it short and name another file");

// The bytes of a literal, NULs inside included.
template <size_t N>
QByteArray raw(const char (&text)[N])
{
    return QByteArray(text, qsizetype(N - 1));
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Every file of a folder with its bytes, hidden ones included.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : entries(folder))
        files.insert(name, readFile(QDir(folder).filePath(name)));
    return files;
}

// The Error that work throws, if any.
std::optional<Error> errorOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Error &error) {
        return error;
    }
    return std::nullopt;
}

// Its reason and its message; empty texts when it throws none.
QString reasonOf(const std::function<void()> &work)
{
    const std::optional<Error> error = errorOf(work);
    return error ? error->reason() : QString();
}

QString messageOf(const std::function<void()> &work)
{
    const std::optional<Error> error = errorOf(work);
    return error ? error->message() : QString();
}

// A button file whose picture line is `picture`; every other value plain.
QByteArray buttonFileNaming(const QByteArray &picture)
{
    return testfiles::buttonFile(QStringLiteral("PICTURE")).replace("PICTURE", picture);
}

QByteArray bytesOf(qsizetype size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7 % 251);
    return bytes;
}

#ifdef Q_OS_UNIX
// What work returns, run in a child process as a user without privileges:
// this one, or "nobody" when this is the superuser (who writes into any
// folder, so that the folder-permission cases would never be reached).
// None when no such user can be taken; a child that fails otherwise says so.
std::optional<QString> asUnprivileged(const std::function<QString()> &work)
{
    uid_t uid = geteuid();
    gid_t gid = getegid();
    if (uid == 0) {
        const passwd *nobody = getpwnam("nobody");
        if (!nobody)
            return std::nullopt;
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
    }
    int channel[2];
    if (pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        ::close(channel[0]);
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
            _exit(2);
        const QByteArray said = work().toUtf8();
        const bool sent = ::write(channel[1], said.constData(), size_t(said.size())) == said.size();
        _exit(sent ? 0 : 3);
    }
    ::close(channel[1]);
    QByteArray said;
    char piece[4096];
    for (ssize_t got; (got = ::read(channel[0], piece, sizeof piece)) > 0;)
        said.append(piece, qsizetype(got));
    ::close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
        return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("the child process failed (wait status %1)").arg(status);
    return QString::fromUtf8(said);
}

// The user asUnprivileged runs as, to own the files it is to write.
bool giveToUnprivileged(const QString &path)
{
    if (geteuid() != 0)
        return true;
    const passwd *nobody = getpwnam("nobody");
    return nobody && chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) == 0;
}

// "b.swf" holding bytes in a folder "locked" under parent, both the
// unprivileged user's, the folder not yet locked (lockFolder). parent is
// opened to all, so that that user reaches it.
bool makeFileInAFolder(const QString &parent, const QByteArray &bytes, QString &file)
{
    const QString folder = parent + QStringLiteral("/locked");
    file = folder + QStringLiteral("/b.swf");
    return QFile::setPermissions(parent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup |
                                             QFile::ExeOther) &&
           QDir().mkdir(folder) && writeFile(file, bytes) && giveToUnprivileged(file) && giveToUnprivileged(folder);
}

// The file's folder may be read, not written, by its owner; or again written.
bool lockFolder(const QString &file, bool locked)
{
    const QFile::Permissions read = QFile::ReadOwner | QFile::ExeOwner;
    return QFile::setPermissions(QFileInfo(file).absolutePath(), locked ? read : read | QFile::WriteOwner);
}

// Opens the pipe for writing if a reader is stuck waiting for a writer,
// after a while: a test whose open waits then goes on, and fails, instead of
// hanging. Returns whether it had to.
class PipeRescue {
public:
    explicit PipeRescue(const QString &fifo) : fifo_(QFile::encodeName(fifo))
    {
        thread_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (done_.wait_for(lock, std::chrono::seconds(15), [this] { return finished_; }))
                return;
            // Succeeds only while a reader waits in its open.
            const int handle = ::open(fifo_.constData(), O_WRONLY | O_NONBLOCK);
            if (handle >= 0) {
                rescued_ = true;
                ::close(handle);
            }
        });
    }
    ~PipeRescue() { finish(); }
    bool finish()
    {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        if (thread_.joinable())
            thread_.join();
        return rescued_;
    }

private:
    QByteArray fifo_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    bool rescued_ = false;
    std::thread thread_;
};
#endif

enum class Operation { ReadWhole, ReadLines, Replace, CheckReplaceable, OpenToRead, OpenToRewrite, Temporary, RenameFrom, RenameTo, MoveOver };

} // namespace

Q_DECLARE_METATYPE(Operation)

class TestHostileFiles : public QObject {
    Q_OBJECT

private slots:
    void aNulInANameIsRefusedAtTheBottom_data();
    void aNulInANameIsRefusedAtTheBottom();
    void aNulInABatchLineIsRefused_data();
    void aNulInABatchLineIsRefused();
    void aNulInAnArgumentIsRefused_data();
    void aNulInAnArgumentIsRefused();

    void aPipeIsRefusedAtItsOpenWithoutWaiting_data();
    void aPipeIsRefusedAtItsOpenWithoutWaiting();

    void aFileRewrittenInPlace_data();
    void aFileRewrittenInPlace();
    void aFileRewrittenInPlaceOnAFullDisk_data();
    void aFileRewrittenInPlaceOnAFullDisk();
    void aReadOnlyOutputIsRefusedWithinARun_data();
    void aReadOnlyOutputIsRefusedWithinARun();

    void aTemporaryHasNoNameWhileItIsWritten();
    void aTemporaryThatCannotBeMovedIsRemoved();
    void temporariesLeftBehindAreRemoved();
    void aSignalStillDoesWhatItDid_data();
    void aSignalStillDoesWhatItDid();

    void outputsOnTheKernelsFilesAreRefused_data();
    void outputsOnTheKernelsFilesAreRefused();
    void theKernelsFilesAreRefusedOnEveryLine();

    void aPictureChangedBetweenButtonsIsReadAgain();

    void messagesThatSendTheUserTheRightWay_data();
    void messagesThatSendTheUserTheRightWay();
    void aRelativeOutputInADeletedCurrentFolder();
    void anOutputOverThePathLengthLimit();
};

// ---- a NUL inside a name ---------------------------------------------------------

void TestHostileFiles::aNulInANameIsRefusedAtTheBottom_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::newRow("whole-file read") << Operation::ReadWhole;
    QTest::newRow("text-file read") << Operation::ReadLines;
    QTest::newRow("replacement") << Operation::Replace;
    QTest::newRow("check before a replacement") << Operation::CheckReplaceable;
    QTest::newRow("open to read") << Operation::OpenToRead;
    QTest::newRow("open to rewrite") << Operation::OpenToRewrite;
    QTest::newRow("temporary in a folder") << Operation::Temporary;
    QTest::newRow("rename from") << Operation::RenameFrom;
    QTest::newRow("rename to") << Operation::RenameTo;
    QTest::newRow("temporary moved over") << Operation::MoveOver;
}

// Every way to the files refuses the name, whatever the caller checked, and
// the file named before the NUL is neither read nor touched.
void TestHostileFiles::aNulInANameIsRefusedAtTheBottom()
{
    QFETCH(Operation, operation);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("pic.jpg"));
    QVERIFY(writeFile(picture, "the picture"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("b.swf")), "the movie"));
    const QString cut = picture + QChar(0) + QStringLiteral(".swf");
    const QString folderCut = dir.path() + QChar(0) + QStringLiteral("/x");
    const auto before = snapshot(dir.path());

    QString reason;
    auto owned = std::make_unique<systemfile::File>();
    systemfile::File &file = *owned;
    switch (operation) {
    case Operation::ReadWhole:
        reason = reasonOf([&] {
            (void)tollendar::readWholeFile(cut, cut, {Error::Doing::Read, 1 << 20, QStringLiteral("folder"), QStringLiteral("large")});
        });
        break;
    case Operation::ReadLines:
        reason = reasonOf([&] { (void)tollendar::readTextLines(cut, 13); });
        break;
    case Operation::Replace:
        reason = reasonOf([&] { tollendar::replaceFile(cut, {"new"}); });
        break;
    case Operation::CheckReplaceable:
        reason = reasonOf([&] { tollendar::checkReplaceable(cut); });
        break;
    case Operation::OpenToRead:
        QVERIFY(!file.openToRead(cut));
        reason = file.reason();
        break;
    case Operation::OpenToRewrite:
        QVERIFY(!file.openToRewrite(cut));
        reason = file.reason();
        break;
    case Operation::Temporary:
        QVERIFY(!file.createTemporary(folderCut));
        reason = file.reason();
        break;
    case Operation::RenameFrom:
        reason = systemfile::renameOver(dir.filePath(QStringLiteral("b.swf")) + QChar(0) + QStringLiteral("x"), picture)
                     .value_or(QString());
        break;
    case Operation::RenameTo:
        reason = systemfile::renameOver(dir.filePath(QStringLiteral("b.swf")), cut).value_or(QString());
        break;
    case Operation::MoveOver:
        QVERIFY(file.createTemporary(dir.path()));
        QVERIFY(file.write("new", 3));
        QVERIFY(!file.moveOver(cut));
        reason = file.reason();
        break;
    }
    QCOMPARE(reason, NulReason);
    owned.reset(); // a temporary goes with its file
    QCOMPARE(snapshot(dir.path()), before);
}

void TestHostileFiles::aNulInABatchLineIsRefused_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("pictureLine"); // of a.tnd
    QTest::addColumn<QString>("said");           // after "list:1: "; @ is the folder
    const QString write = QStringLiteral("Could not write @/%1: ") + NulReason;
    QTest::newRow("SWF column naming the picture")
        << raw("a.tnd\tpic.jpg\0.swf") << QByteArray("pic.jpg") << write.arg("pic.jpg\\x00.swf");
    QTest::newRow("SWF column naming the button file")
        << raw("a.tnd\ta.tnd\0.swf") << QByteArray("pic.jpg") << write.arg("a.tnd\\x00.swf");
    QTest::newRow("SWF column naming the list")
        << raw("a.tnd\tlist\0.swf") << QByteArray("pic.jpg") << write.arg("list\\x00.swf");
    QTest::newRow("button-file column")
        << raw("a.tnd\0.swf\tb.swf") << QByteArray("pic.jpg")
        << QStringLiteral("Could not read @/a.tnd\\x00.swf: ") + NulReason;
    QTest::newRow("the button file's picture line")
        << QByteArray("a.tnd\tb.swf") << raw("pic.jpg\0.gif")
        << QStringLiteral("Could not read the picture @/pic.jpg\\x00.gif: ") + NulReason;
}

// The line's own error, exit 1, and not a byte of the folder changed: the
// name before the NUL (the picture, the button file, the list) stays as it was.
void TestHostileFiles::aNulInABatchLineIsRefused()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, pictureLine);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("pic.jpg")), testpictures::jpegBytes(testpictures::patternImage(16, 8))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("a.tnd")), buttonFileNaming(pictureLine)));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("list")), line + '\n'));
    const auto before = snapshot(dir.path());

    const Finished run = runTool({QStringLiteral("--batch"), QStringLiteral("list")}, dir.path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, QStringLiteral("list:1: ") + native(QString(said).replace(u'@', dir.path())) + u'\n');
    QCOMPARE(snapshot(dir.path()), before);
}

void TestHostileFiles::aNulInAnArgumentIsRefused_data()
{
    QTest::addColumn<QString>("buttonFile");
    QTest::addColumn<QString>("outputFile");
    QTest::addColumn<QString>("said"); // @ is the folder
    QTest::newRow("SWF naming the picture") << "a.tnd" << QStringLiteral("pic.jpg") + QChar(0) + ".swf"
                                            << QStringLiteral("Could not write @/pic.jpg\\x00.swf: ");
    QTest::newRow("button file") << QStringLiteral("a.tnd") + QChar(0) + ".x" << "b.swf"
                                 << QStringLiteral("Could not read @/a.tnd\\x00.x: ");
}

// Names as the command line hands them to the tool's making of a button.
void TestHostileFiles::aNulInAnArgumentIsRefused()
{
    QFETCH(QString, buttonFile);
    QFETCH(QString, outputFile);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("pic.jpg")), testpictures::jpegBytes(testpictures::patternImage(16, 8))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("a.tnd")), buttonFileNaming(dir.filePath(QStringLiteral("pic.jpg")).toUtf8())));
    const auto before = snapshot(dir.path());
    const QString message = messageOf([&] {
        tollendar::cli::makeButton({}, dir.path() + u'/', dir.filePath(buttonFile), dir.filePath(outputFile));
    });
    QCOMPARE(tollendar::escapedControls(message), native(QString(said).replace(u'@', dir.path())) + NulReason);
    QCOMPARE(snapshot(dir.path()), before);
}

// ---- a pipe where a file is read -----------------------------------------------------

void TestHostileFiles::aPipeIsRefusedAtItsOpenWithoutWaiting_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("said"); // the message; @ is the pipe
    QTest::newRow("open to read") << "open" << "it is not a regular file";
    QTest::newRow("picture") << "picture" << "Could not read the picture @: it is not a regular file";
    QTest::newRow("button file") << "button file" << "Could not read @: it is not a regular file";
    QTest::newRow("SWF inspected") << "inspect" << "Could not read @: it is not a regular file";
    QTest::newRow("tool, picture") << "tool picture"
                                   << "tollendar-make: Could not read the picture @: it is not a regular file\n";
    QTest::newRow("tool, --inspect") << "tool inspect" << "tollendar-make: Could not read @: it is not a regular file\n";
}

// A pipe named where a file is read, with no writer: its open would wait for
// ever. Refused at once, by the open that reads, with nothing looked at before.
void TestHostileFiles::aPipeIsRefusedAtItsOpenWithoutWaiting()
{
#ifndef Q_OS_UNIX
    QSKIP("named pipes in a folder are made here with mkfifo");
#else
    QFETCH(QString, reader);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("pipe.jpg"));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(writeFile(dir.filePath(QStringLiteral("b.tnd")), buttonFileNaming("pipe.jpg")));
    PipeRescue rescue(fifo);
    QString message;
    if (reader == QLatin1String("open")) {
        systemfile::File file;
        if (!file.openToRead(fifo))
            message = file.reason();
    } else if (reader == QLatin1String("picture")) {
        message = messageOf([&] { (void)swf::loadPicture(fifo); });
    } else if (reader == QLatin1String("button file")) {
        message = messageOf([&] { (void)tollendar::readButtonFile(fifo); });
    } else if (reader == QLatin1String("inspect")) {
        message = messageOf([&] { (void)tollendar::inspectFile(fifo); });
    } else if (reader == QLatin1String("tool picture")) {
        message = runTool({QStringLiteral("b.tnd"), QStringLiteral("b.swf")}, dir.path(), {.timeoutSeconds = 60}).err;
    } else {
        message = runTool({QStringLiteral("--inspect"), QStringLiteral("pipe.jpg")}, dir.path(), {.timeoutSeconds = 60}).err;
    }
    QVERIFY2(!rescue.finish(), "the open waited for a writer");
    QCOMPARE(message, QString(said).replace(u'@', native(fifo)));
    QCOMPARE(entries(dir.path()), (QStringList{"b.tnd", "pipe.jpg"}));
#endif
}

// ---- a file rewritten in place -----------------------------------------------------------

void TestHostileFiles::aFileRewrittenInPlace_data()
{
    QTest::addColumn<qsizetype>("oldSize");
    QTest::addColumn<qsizetype>("newSize");
    QTest::addColumn<bool>("run"); // within a run that keeps what the system said
    QTest::newRow("grows") << qsizetype(3053) << qsizetype(24576) << false;
    QTest::newRow("shrinks") << qsizetype(24576) << qsizetype(3053) << false;
    QTest::newRow("same size") << qsizetype(4096) << qsizetype(4096) << false;
    QTest::newRow("emptied") << qsizetype(100) << qsizetype(0) << false;
    QTest::newRow("grows, within a run") << qsizetype(3053) << qsizetype(24576) << true;
    QTest::newRow("shrinks, within a run") << qsizetype(24576) << qsizetype(3053) << true;
}

// A writable file in a folder the user may not write into: written over and
// cut to its new length, byte for byte the new file.
void TestHostileFiles::aFileRewrittenInPlace()
{
#ifndef Q_OS_UNIX
    QSKIP("a Windows folder cannot be made read-only");
#else
    QFETCH(qsizetype, oldSize);
    QFETCH(qsizetype, newSize);
    QFETCH(bool, run);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString file;
    QVERIFY(makeFileInAFolder(dir.path(), bytesOf(oldSize, 'o'), file));
    QVERIFY(lockFolder(file, true));
    const QByteArray wanted = bytesOf(newSize, 'n');
    const std::optional<QString> said = asUnprivileged([&] {
        std::optional<systemfile::RunKept> kept;
        if (run)
            kept.emplace();
        return messageOf([&] { tollendar::replaceFile(file, {wanted}); });
    });
    QVERIFY(lockFolder(file, false));
    if (!said)
        QSKIP("no unprivileged user to run this as (nobody)");
    QCOMPARE(*said, QString());
    QCOMPARE(readFile(file), wanted);
    QCOMPARE(entries(QFileInfo(file).absolutePath()), QStringList{"b.swf"});
#endif
}

void TestHostileFiles::aFileRewrittenInPlaceOnAFullDisk_data()
{
    QTest::addColumn<bool>("tmpfs"); // a real full disk, else a file-size limit
    QTest::addColumn<QString>("systemReason");
    QTest::newRow("file-size limit") << false << "File too large";
    QTest::newRow("full tmpfs") << true << "No space left on device";
}

// No room for the new bytes: the old file is left as it was, and the error says so.
void TestHostileFiles::aFileRewrittenInPlaceOnAFullDisk()
{
#ifndef Q_OS_LINUX
    QSKIP("needs a file-size limit and folder permissions of POSIX, and Linux mounts");
#else
    QFETCH(bool, tmpfs);
    QFETCH(QString, systemReason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString disk = dir.path();
    std::function<void()> unmount = [] {};
    if (tmpfs) {
        disk = dir.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkdir(disk));
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther));
        const QByteArray where = QFile::encodeName(disk);
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", where.constData(), "tmpfs", 0, "size=256k,mode=0755") != 0)
            QSKIP("cannot mount a small tmpfs here (needs root and mount namespaces)");
        unmount = [where] { umount2(where.constData(), MNT_DETACH); };
    }
    const auto unmountAtEnd = qScopeGuard([&] { unmount(); });
    const QByteArray old = bytesOf(3053, 'o');
    QString file;
    QVERIFY(makeFileInAFolder(disk, old, file));
    QVERIFY(lockFolder(file, true));
    if (tmpfs) {
        QFile filler(disk + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
    }
    const std::optional<QString> said = asUnprivileged([&] {
        if (!tmpfs)
            testfiles::FileSizeLimit::inChild(8192);
        return messageOf([&] { tollendar::replaceFile(file, {bytesOf(24576, 'n')}); });
    });
    QVERIFY(lockFolder(file, false));
    if (!said)
        QSKIP("no unprivileged user to run this as (nobody)");
    QCOMPARE(*said, QStringLiteral("Could not write %1: %2; the file was left as it was").arg(native(file), systemReason));
    QCOMPARE(readFile(file), old);
    QCOMPARE(QFileInfo(file).size(), qint64(old.size()));
    QCOMPARE(entries(QFileInfo(file).absolutePath()), QStringList{"b.swf"});
#endif
}

enum class Owner { Unprivileged, Another };
enum class Mark { None, Immutable, AppendOnly };
Q_DECLARE_METATYPE(Owner)
Q_DECLARE_METATYPE(Mark)

void TestHostileFiles::aReadOnlyOutputIsRefusedWithinARun_data()
{
    QTest::addColumn<Owner>("owner");
    QTest::addColumn<int>("mode");
    QTest::addColumn<Mark>("mark");
    QTest::addColumn<QString>("reason"); // empty: replaced
    const QString readOnly = QStringLiteral("the file is read-only");
    QTest::newRow("own, writable") << Owner::Unprivileged << 0644 << Mark::None << QString();
    QTest::newRow("own, read-only") << Owner::Unprivileged << 0444 << Mark::None << readOnly;
    QTest::newRow("own, only the group may write") << Owner::Unprivileged << 0464 << Mark::None << readOnly;
    QTest::newRow("own, immutable") << Owner::Unprivileged << 0644 << Mark::Immutable << readOnly;
    // Writable, but no rename may take its name: the system's own words.
    QTest::newRow("own, append only") << Owner::Unprivileged << 0644 << Mark::AppendOnly
                                      << QString::fromLocal8Bit(std::strerror(EPERM));
    QTest::newRow("another's, its owner may write") << Owner::Another << 0644 << Mark::None << readOnly;
    QTest::newRow("another's, all may write") << Owner::Another << 0666 << Mark::None << QString();
}

// What the look at an output answers within a run is what the system
// answers otherwise: the same file is refused, or replaced, either way.
void TestHostileFiles::aReadOnlyOutputIsRefusedWithinARun()
{
#ifndef Q_OS_LINUX
    QSKIP("needs POSIX owners and Linux's file marks");
#else
    QFETCH(Owner, owner);
    QFETCH(int, mode);
    QFETCH(Mark, mark);
    QFETCH(QString, reason);
    if (geteuid() != 0 && (owner == Owner::Another || mark != Mark::None))
        QSKIP("only the superuser gives a file to another user or marks it");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup |
                                                  QFile::ExeOther));
    const QString folder = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(giveToUnprivileged(folder));
    const QString file = folder + QStringLiteral("/b.swf");
    QVERIFY(writeFile(file, "the old movie"));
    if (owner == Owner::Unprivileged)
        QVERIFY(giveToUnprivileged(file));
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(mode)), 0);
    const auto markAs = [&](Mark how) {
        const int handle = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK);
        int flags = 0;
        const bool done = handle >= 0 && ::ioctl(handle, FS_IOC_GETFLAGS, &flags) == 0 &&
                          ((flags &= ~(FS_IMMUTABLE_FL | FS_APPEND_FL)),
                           (flags |= how == Mark::Immutable ? FS_IMMUTABLE_FL : how == Mark::AppendOnly ? FS_APPEND_FL : 0),
                           ::ioctl(handle, FS_IOC_SETFLAGS, &flags) == 0);
        if (handle >= 0)
            ::close(handle);
        return done;
    };
    if (mark != Mark::None && !markAs(mark))
        QSKIP("this file system keeps no such mark");
    const auto unmarkAtEnd = qScopeGuard([&] { markAs(Mark::None); });
    // Once as the window asks, once within a run; the first that replaces
    // the file leaves a new one for the second, which is then judged alike.
    const std::optional<QString> said = asUnprivileged([&] {
        QString both;
        for (const bool run : {false, true}) {
            std::optional<systemfile::RunKept> kept;
            if (run)
                kept.emplace();
            both += messageOf([&] { tollendar::replaceFile(file, {"new"}); }) + u'|';
        }
        return both;
    });
    if (!said)
        QSKIP("no unprivileged user to run this as (nobody)");
    const QString once = reason.isEmpty() ? QString() : QStringLiteral("Could not write %1: %2").arg(file, reason);
    QCOMPARE(*said, once + u'|' + once + u'|');
    markAs(Mark::None);
    QCOMPARE(readFile(file), reason.isEmpty() ? QByteArray("new") : QByteArray("the old movie"));
    QCOMPARE(entries(folder), QStringList{"b.swf"});
#endif
}

// ---- temporaries ------------------------------------------------------------------

// Written, given its permissions and flushed, the temporary is in no folder;
// moved over its target, it is the target and nothing else is left.
void TestHostileFiles::aTemporaryHasNoNameWhileItIsWritten()
{
#ifndef Q_OS_LINUX
    QSKIP("files without a name (O_TMPFILE) are Linux's; elsewhere the temporary is named from the start");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const int probe = ::open(QFile::encodeName(dir.path()).constData(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0)
        QSKIP("this file system gives no file without a name: the named temporary is used here");
    ::close(probe);
    const QString target = dir.filePath(QStringLiteral("b.swf"));
    QVERIFY(writeFile(target, "the old movie"));
    const QByteArray bytes = bytesOf(1 << 20, 't');

    systemfile::File temporary;
    QVERIFY(temporary.createTemporary(dir.path()));
    QVERIFY(temporary.write(bytes.constData(), bytes.size()));
    QVERIFY(temporary.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    QVERIFY(temporary.waitForDisk());
    QCOMPARE(entries(dir.path()), QStringList{"b.swf"});
    QCOMPARE(readFile(target), QByteArray("the old movie"));

    QVERIFY2(temporary.moveOver(target), qPrintable(temporary.reason()));
    QCOMPARE(entries(dir.path()), QStringList{"b.swf"});
    QCOMPARE(readFile(target), bytes);
    QCOMPARE(QFileInfo(target).permissions() & ~QFile::Permissions(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
#endif
}

// A rename that fails (over a folder that holds a file) leaves the folder as it was.
void TestHostileFiles::aTemporaryThatCannotBeMovedIsRemoved()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("b.swf"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/inside")));
    const QStringList before = entries(dir.path());
    {
        systemfile::File temporary;
        QVERIFY(temporary.createTemporary(dir.path()));
        QVERIFY(temporary.write("new", 3));
        QVERIFY(!temporary.moveOver(folder));
        QVERIFY(!temporary.reason().isEmpty());
    }
    QCOMPARE(entries(dir.path()), before);
    QCOMPARE(entries(folder), QStringList{"inside"});
}

// A process killed between naming its temporary and renaming it leaves it:
// the next write into the folder removes it, and nothing that may be alive.
void TestHostileFiles::temporariesLeftBehindAreRemoved()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto make = [&](const char *name, bool old) {
        QFile file(dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("a complete movie") == 16 && file.flush());
        if (old)
            QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    };
    make(".tollendar-Left01", true);
    make(".tollendar-Left02", true);
    make(".tollendar-Young1", false); // may be another writer's, just named
    make(".tollendar-Held01", true);  // another writer's, held
    make(".tollendar-Longer1", true); // not a name of a temporary
    make(".tollendar-Short", true);
    make("tollendar-Left03", true);
    // Held as a writer holds it: locked here, open without sharing its deletion on Windows.
    QFile held(dir.filePath(QStringLiteral(".tollendar-Held01")));
    QVERIFY(held.open(QIODevice::ReadWrite));
#ifdef Q_OS_UNIX
    QCOMPARE(flock(held.handle(), LOCK_EX), 0);
#endif
    tollendar::replaceFile(dir.filePath(QStringLiteral("b.swf")), {"new"});
    held.close();
    QCOMPARE(entries(dir.path()), (QStringList{".tollendar-Held01", ".tollendar-Longer1", ".tollendar-Short",
                                               ".tollendar-Young1", "b.swf", "tollendar-Left03"}));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("b.swf"))), QByteArray("new"));
}

void TestHostileFiles::aSignalStillDoesWhatItDid_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("before"); // the signal's action before the first write
    QTest::addColumn<int>("status");     // the child's, from waitpid
#ifdef Q_OS_UNIX
    QTest::newRow("TERM, the default: ends it") << int(SIGTERM) << "default" << int(SIGTERM);
    QTest::newRow("INT, the default: ends it") << int(SIGINT) << "default" << int(SIGINT);
    QTest::newRow("HUP, ignored (nohup): goes on") << int(SIGHUP) << "ignored" << (0 << 8);
    QTest::newRow("QUIT, the program's own handler") << int(SIGQUIT) << "handled" << (7 << 8);
#else
    QTest::newRow("no POSIX signals") << 0 << "default" << 0;
#endif
}

// Whatever the file layer does to keep a temporary's naming and its rename
// together, a signal outside them does what it did before: it ends the
// process, is ignored, or reaches the program's own handler.
void TestHostileFiles::aSignalStillDoesWhatItDid()
{
#ifndef Q_OS_UNIX
    QSKIP("POSIX signals");
#else
    QFETCH(int, signal);
    QFETCH(QString, before);
    QFETCH(int, status);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("b.swf"));
    QVERIFY(writeFile(target, "the old movie"));
    const pid_t child = fork();
    if (child == 0) {
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        action.sa_handler = before == QLatin1String("ignored")   ? SIG_IGN
                            : before == QLatin1String("handled") ? +[](int) { _exit(7); }
                                                                 : SIG_DFL;
        ::sigaction(signal, &action, nullptr);
        sigset_t all;
        sigemptyset(&all);
        ::sigprocmask(SIG_SETMASK, &all, nullptr);
        try {
            tollendar::replaceFile(target, {"new, twice"});
            tollendar::replaceFile(dir.filePath(QStringLiteral("c.swf")), {"new"});
        } catch (...) {
            _exit(3);
        }
        ::raise(signal);
        _exit(0);
    }
    QVERIFY(child > 0);
    int got = -1;
    QCOMPARE(waitpid(child, &got, 0), child);
    QCOMPARE(got & 0xFFFF & ~0x80, status); // a core dumped aside
    QCOMPARE(readFile(target), QByteArray("new, twice"));
    QCOMPARE(entries(dir.path()), (QStringList{"b.swf", "c.swf"}));
#endif
}

// ---- the kernel's information files ----------------------------------------------------

void TestHostileFiles::outputsOnTheKernelsFilesAreRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("write"); // else only checked, never written, whatever happens
    QTest::newRow("a process's name in /proc") << "/proc/self/comm" << true;
    QTest::newRow("a new file in /proc") << "/proc/self/b.swf" << true;
    QTest::newRow("a kernel switch in /sys") << "/sys/kernel/mm/transparent_hugepage/enabled" << false;
    QTest::newRow("a new file in /sys") << "/sys/kernel/b.swf" << false;
}

void TestHostileFiles::outputsOnTheKernelsFilesAreRefused()
{
#ifndef Q_OS_LINUX
    QSKIP("/proc and /sys are Linux's");
#else
    QFETCH(QString, path);
    QFETCH(bool, write);
    const QFileInfo info(path);
    if (!QFileInfo(info.absolutePath()).isDir())
        QSKIP("that folder is not on this system");
    const QByteArray before = info.exists() ? readFile(path) : QByteArray();
    const QString expected = QStringLiteral("Could not write %1: it is not a regular file on a disk").arg(path);
    QCOMPARE(messageOf([&] { tollendar::checkReplaceable(path); }), expected);
    if (write) {
        QCOMPARE(messageOf([&] { tollendar::replaceFile(path, {"b.swf"}); }), expected);
        QCOMPARE(info.exists() ? readFile(path) : QByteArray(), before);
        // And through the tool, which the user runs.
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("pic.jpg")), testpictures::jpegBytes(testpictures::patternImage(16, 8))));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("b.tnd")), buttonFileNaming("pic.jpg")));
        const Finished run = runTool({QStringLiteral("b.tnd"), path}, dir.path());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QStringLiteral("tollendar-make: ") + expected + u'\n');
    }
#endif
}

// The kind of each disk is asked once a run: every line of a batch that
// writes onto the kernel's files is refused, and the lines between them,
// onto a disk, are written.
void TestHostileFiles::theKernelsFilesAreRefusedOnEveryLine()
{
#ifndef Q_OS_LINUX
    QSKIP("/proc is Linux's");
#else
    if (!QFileInfo(QStringLiteral("/proc/self")).isDir())
        QSKIP("no /proc here");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("pic.jpg")), testpictures::jpegBytes(testpictures::patternImage(16, 8))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("b.tnd")), buttonFileNaming("pic.jpg")));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("list")), "b.tnd\t/proc/self/b.swf\n"
                                                            "b.tnd\tone.swf\n"
                                                            "b.tnd\t/proc/self/comm\n"
                                                            "b.tnd\ttwo.swf\n"
                                                            "b.tnd\t/proc/self/b.swf\n"));
    const Finished run = runTool({QStringLiteral("--batch"), QStringLiteral("list")}, dir.path());
    QCOMPARE(run.exitCode, 1);
    const QString refused = QStringLiteral("list:%1: Could not write %2: it is not a regular file on a disk\n");
    QCOMPARE(run.err, refused.arg(1).arg("/proc/self/b.swf") + refused.arg(3).arg("/proc/self/comm") +
                          refused.arg(5).arg("/proc/self/b.swf"));
    QCOMPARE(run.out, dir.filePath(QStringLiteral("one.swf")) + u'\n' + dir.filePath(QStringLiteral("two.swf")) + u'\n');
    QCOMPARE(entries(dir.path()), (QStringList{"b.tnd", "list", "one.swf", "pic.jpg", "two.swf"}));
#endif
}

// ---- messages ---------------------------------------------------------------------

void TestHostileFiles::messagesThatSendTheUserTheRightWay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said"); // after "tollendar-make: "; @ is the folder, / the separator
    const QString circle = QStringLiteral("its links lead round in a circle");
#ifdef Q_OS_UNIX
    QTest::newRow("link circle as picture") << QStringList{"circle-picture.tnd", "b.swf"}
                                            << "Could not read the picture @/c1: " + circle;
    QTest::newRow("link circle as SWF") << QStringList{"b.tnd", "c1"} << "Could not write @/c1: " + circle;
    QTest::newRow("link circle as list") << QStringList{"--batch", "c1"} << "Could not read @/c1: " + circle;
    QTest::newRow("link circle as button file") << QStringList{"c1", "b.swf"} << "Could not read @/c1: " + circle;
    QTest::newRow("link circle inspected") << QStringList{"--inspect", "c1"} << "Could not read @/c1: " + circle;
#endif
    QTest::newRow("missing button file") << QStringList{"none.tnd", "b.swf"}
                                         << "Could not read @/none.tnd: the file does not exist";
    QTest::newRow("button file of 12 lines") << QStringList{"twelve.tnd", "b.swf"}
                                             << "Could not read @/twelve.tnd: the button file has 12 lines and names no picture";
    QTest::newRow("button file of 1 line") << QStringList{"one.tnd", "b.swf"}
                                           << "Could not read @/one.tnd: the button file has 1 line and names no picture";
    QTest::newRow("empty button file") << QStringList{"empty.tnd", "b.swf"}
                                       << "Could not read @/empty.tnd: the button file has no lines and names no picture";
    // Above the root, ".." is the root itself.
    const QString climb = QStringLiteral("../").repeated(40);
    QTest::newRow("climbing above the root") << QStringList{"--inspect", climb + "nowhere-tollendar/x.swf"}
                                             << "Could not read ^nowhere-tollendar/x.swf: the file does not exist";
    QTest::newRow("climbing above the root, to a button file")
        << QStringList{climb + "nowhere-tollendar/x.tnd", "b.swf"}
        << "Could not read ^nowhere-tollendar/x.tnd: the file does not exist";
}

void TestHostileFiles::messagesThatSendTheUserTheRightWay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = QDir(dir.path()).canonicalPath();
    QVERIFY(writeFile(folder + QStringLiteral("/pic.jpg"), testpictures::jpegBytes(testpictures::patternImage(16, 8))));
    QVERIFY(writeFile(folder + QStringLiteral("/b.tnd"), buttonFileNaming("pic.jpg")));
    QVERIFY(writeFile(folder + QStringLiteral("/circle-picture.tnd"), buttonFileNaming("c1")));
    QStringList first;
    QVERIFY(writeFile(folder + QStringLiteral("/twelve.tnd"), testfiles::numberedLines(12, first)));
    QVERIFY(writeFile(folder + QStringLiteral("/one.tnd"), "a single value without a line end"));
    QVERIFY(writeFile(folder + QStringLiteral("/empty.tnd"), QByteArray()));
#ifdef Q_OS_UNIX
    QVERIFY(QFile::link(QStringLiteral("c2"), folder + QStringLiteral("/c1")));
    QVERIFY(QFile::link(QStringLiteral("c1"), folder + QStringLiteral("/c2")));
#endif
    const auto before = snapshot(folder);
    // The root of the folder's drive, or "/".
    const QString root = folder.left(folder.indexOf(u'/') + 1);
    const QString expected = QString(said).replace(u'@', folder).replace(u'^', root);

    const Finished run = runTool(arguments, folder);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QStringLiteral("tollendar-make: ") + native(expected) + u'\n');
    QCOMPARE(snapshot(folder), before);
}

// The folder the tool was started in is deleted before it writes: the
// relative output is refused as such.
void TestHostileFiles::aRelativeOutputInADeletedCurrentFolder()
{
#ifndef Q_OS_UNIX
    QSKIP("Windows deletes no folder that a process is in");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("pic.jpg")), testpictures::jpegBytes(testpictures::patternImage(16, 8))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("b.tnd")), buttonFileNaming(dir.filePath(QStringLiteral("pic.jpg")).toUtf8())));
    QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("gone"))));
    const QString script = QStringLiteral("cd gone && rmdir ../gone && exec \"$0\" \"$1\" b.swf");
    const Finished run = testfiles::runProgram(QStringLiteral("/bin/sh"),
                                               {QStringLiteral("-c"), script, QStringLiteral(TOLLENDAR_MAKE),
                                                dir.filePath(QStringLiteral("b.tnd"))},
                                               dir.path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QStringLiteral("tollendar-make: Could not write b.swf: the current folder no longer exists\n"));
    QCOMPARE(entries(dir.path()), (QStringList{"b.tnd", "pic.jpg"}));
#endif
}

// Folders that exist, nested deeper than the system takes a name: the name
// is too long, not a folder that does not exist.
void TestHostileFiles::anOutputOverThePathLengthLimit()
{
#ifndef Q_OS_UNIX
    QSKIP("Windows reaches any length through the long form of a name");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString part(200, u'd');
    QString deep = dir.path();
    int at = ::open(QFile::encodeName(deep).constData(), O_DIRECTORY | O_RDONLY);
    QVERIFY(at >= 0);
    // Made one below the other, each through the one above: no long name is needed.
    while (deep.size() < 4200) {
        QVERIFY(mkdirat(at, QFile::encodeName(part).constData(), 0700) == 0);
        const int next = openat(at, QFile::encodeName(part).constData(), O_DIRECTORY | O_RDONLY);
        ::close(at);
        QVERIFY(next >= 0);
        at = next;
        deep += u'/' + part;
    }
    ::close(at);
    const auto removeAtEnd = qScopeGuard([&] {
        testfiles::runProgram(QStringLiteral("rm"), {QStringLiteral("-rf"), dir.filePath(part)});
    });
    QVERIFY(writeFile(dir.filePath(QStringLiteral("pic.jpg")), testpictures::jpegBytes(testpictures::patternImage(16, 8))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("b.tnd")), buttonFileNaming(dir.filePath(QStringLiteral("pic.jpg")).toUtf8())));
    const QString output = deep + QStringLiteral("/b.swf");
    QCOMPARE(messageOf([&] { tollendar::checkReplaceable(output); }),
             QStringLiteral("Could not write %1: the name is too long").arg(output));
    const Finished run = runTool({dir.filePath(QStringLiteral("b.tnd")), output}, dir.path());
    QCOMPARE(run.exitCode, 1);
    // A message this long is shown by its ends.
    QVERIFY2(run.err.startsWith(QStringLiteral("tollendar-make: Could not write ") + output.left(500)),
             qPrintable(run.err.left(200)));
    QVERIFY2(run.err.endsWith(output.right(500) + QStringLiteral(": the name is too long\n")),
             qPrintable(run.err.right(200)));
    QCOMPARE(run.err.count(u'\n'), 1);
    QCOMPARE(run.out, QString());
#endif
}

// ---- what a run keeps ---------------------------------------------------------------

// A batch reads a picture that many of its buttons show once, while it
// stays as it was: changed in any way between two buttons, it is read
// again, and what stands at its name is judged again.
void TestHostileFiles::aPictureChangedBetweenButtonsIsReadAgain()
{
#ifndef Q_OS_UNIX
    QSKIP("pictures are read each time here");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray first = testpictures::jpegBytes(testpictures::patternImage(16, 8));
    // The same size, another scan: only its bytes tell it from the first.
    QByteArray second = first;
    const qsizetype at = second.size() - 8;
    QVERIFY(uchar(second[at]) != 0xFF && uchar(second[at - 1]) != 0xFF);
    second[at] = char(uchar(second[at]) == 0x11 ? 0x22 : 0x11);
    const QStringList changes = {"rewritten in place", "replaced by a rename", "made a pipe", "removed", "unchanged"};
    for (const QString &change : changes) {
        const QString folder = dir.filePath(change);
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(writeFile(folder + QStringLiteral("/pic.jpg"), first));
        QVERIFY(writeFile(folder + QStringLiteral("/b.tnd"), buttonFileNaming(QFile::encodeName(folder) + "/pic.jpg")));
    }
    // What each picture makes, each in a run of its own.
    const auto made = [&](const QString &folder, const QByteArray &picture) {
        const QString alone = folder + QStringLiteral("/alone");
        QDir().mkpath(alone);
        writeFile(alone + QStringLiteral("/pic.jpg"), picture);
        writeFile(alone + QStringLiteral("/b.tnd"), buttonFileNaming("pic.jpg"));
        runTool({QStringLiteral("b.tnd"), QStringLiteral("b.swf")}, alone);
        return readFile(alone + QStringLiteral("/b.swf"));
    };
    const QByteArray firstMovie = made(dir.filePath(QStringLiteral("expected 1")), first);
    const QByteArray secondMovie = made(dir.filePath(QStringLiteral("expected 2")), second);
    QVERIFY(!firstMovie.isEmpty() && firstMovie != secondMovie);
    // A file changed within the last moments is read each time; these are
    // to be known as settled.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));

    const systemfile::RunKept run; // as a batch keeps it, for every button
    for (const QString &change : changes) {
        const QString folder = dir.filePath(change);
        const QString picture = folder + QStringLiteral("/pic.jpg");
        const auto make = [&](const char *output) {
            return messageOf([&] {
                tollendar::cli::makeButton({}, folder + u'/', folder + QStringLiteral("/b.tnd"),
                                           folder + u'/' + QLatin1String(output));
            });
        };
        QCOMPARE(make("1.swf"), QString());
        QCOMPARE(readFile(folder + QStringLiteral("/1.swf")), firstMovie);
        QString expected;
        QByteArray movie = secondMovie;
        if (change == QLatin1String("rewritten in place")) {
            QFile file(picture);
            QVERIFY(file.open(QIODevice::ReadWrite) && file.write(second) == second.size());
        } else if (change == QLatin1String("replaced by a rename")) {
            QVERIFY(writeFile(picture + QStringLiteral(".new"), second));
            QCOMPARE(::rename(QFile::encodeName(picture + QStringLiteral(".new")).constData(),
                              QFile::encodeName(picture).constData()), 0);
        } else if (change == QLatin1String("made a pipe")) {
            QVERIFY(QFile::remove(picture));
            QCOMPARE(mkfifo(QFile::encodeName(picture).constData(), 0600), 0);
            expected = QStringLiteral("Could not read the picture %1: it is not a regular file").arg(picture);
        } else if (change == QLatin1String("removed")) {
            QVERIFY(QFile::remove(picture));
            expected = QStringLiteral("Could not read the picture %1: the file does not exist").arg(picture);
        } else {
            movie = firstMovie;
        }
        PipeRescue rescue(picture);
        QCOMPARE(make("2.swf"), expected);
        QVERIFY2(!rescue.finish(), "the picture's open waited for a writer");
        QCOMPARE(readFile(folder + QStringLiteral("/2.swf")), expected.isEmpty() ? movie : QByteArray());
    }
#endif
}

QTEST_GUILESS_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
