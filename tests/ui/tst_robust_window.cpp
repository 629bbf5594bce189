// Bad input and failing disks, as the window meets them: each failure is
// one error report naming the file, the earlier file stays whole, no
// temporary is left behind, and the window goes on working.
#include "tests/swfreader.h"
#include "tests/ui/uitest.h"

#include "files/buttonfile.h"
#include "tests/filesizelimit.h"
#include "tests/testpictures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

using testfiles::entries;
using testpictures::gifWithScreen;
using tollendar::Form1;

#ifdef Q_OS_UNIX
using testfiles::FileSizeLimit;
#endif

namespace {

// Drives the real form through its dialogs with damaged input and blocked writes, then compares
// the reports, the files on disk and the form's fields with what was expected. The write tests
// share one path: writeEarlierFiles fills the folder, writeTarget runs the command that writes one
// Target, and checkAfterFailure or the test itself inspects what is left. A Target value picks the
// command, the file name and the report's wording. Most tests end with checkStillWorks, which adds
// a folder of its own, so exact folder listings have to be compared before it runs.
enum class Target { ButtonFile, DefaultsFile, Swf, Page, Embed };

} // namespace

// Lets a Target travel through a test-data column and QFETCH. The macro has to stand at global
// scope, which is why the unnamed namespace is closed first.
Q_DECLARE_METATYPE(Target)

class RobustWindow : public QObject, private uitest::WindowTest {
    Q_OBJECT

private:
    // Must be called before the command that raises the question, since the handler has to be
    // waiting when the box appears. A box without a Yes button is left unanswered.
    static void answerReplaceWithYes()
    {
        uitest::whenShown<QMessageBox>(QString(), [](QMessageBox *box) {
            if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                yes->click();
        });
    }

    // Hides the base class's save to answer the overwrite question as well. typed has no
    // extension: for "out/b" the file looked for is "out/b.tnd".
    void save(const QString &typed, std::function<void()> beforeAccept = {})
    {
        // The answer is queued only when the file is already there, because only then is a
        // question expected.
        if (QFile::exists(typed + ".tnd"))
            answerReplaceWithYes();
        WindowTest::save(typed, std::move(beforeAccept));
    }

    // Same arrangement as save, but the SWF decides: "out/b" leads to a question if "out/b.swf"
    // exists, whatever other files of the run are present.
    void createButton(const QString &typed, std::function<void()> beforeAccept = {})
    {
        if (QFile::exists(typed + ".swf"))
            answerReplaceWithYes();
        WindowTest::createButton(typed, std::move(beforeAccept));
    }

    // The window still saves what it shows, and reports nothing doing so.
    void checkStillWorks()
    {
        // Counts reports rather than expecting an empty list, so a caller may still hold reports
        // of its own.
        const int reportsBefore = int(uitest::reports().size());
        form->price->setText(QStringLiteral("still working"));
        // The file goes into a folder made for it, apart from the files under test.
        QVERIFY(QDir().mkpath(path("after")));
        save(path("after/check"));
        QCOMPARE(int(uitest::reports().size()), reportsBefore);
        // Reads the file back through the program's own reader, so the text just typed and all
        // other fields must survive the round trip.
        QCOMPARE(tollendar::readButtonFile(path("after/check.tnd")), form->currentSettings().texts());
    }

    // A failing write of target, from the window; a full disk or a
    // read-only target is set up by the caller.
    void writeTarget(Target target, std::function<void()> whileTheDialogIsOpen)
    {
        // Every Target needs a command that reaches it. whileTheDialogIsOpen is called directly in
        // the defaults case, where an empty std::function would throw, so callers with nothing to
        // do pass an empty lambda.
        switch (target) {
        case Target::ButtonFile:
            save(path("out/b"), whileTheDialogIsOpen);
            break;
        case Target::DefaultsFile:
            // Create Button writes the defaults file even when its save dialog is cancelled.
            // Cancelling therefore leaves this file as the only one the command tries to write.
            form->defaults->setChecked(true);
            uitest::cancelFileDialog(QStringLiteral("saveFileDialog2"), [=](QFileDialog *) { whileTheDialogIsOpen(); });
            form->button1->click();
            break;
        case Target::Swf:
        case Target::Page:
        case Target::Embed:
            // The three files come from one Create Button run. The JavaScript option is what makes
            // the run write the embed file b.js too.
            form->javascript->setChecked(true);
            createButton(path("out/b"), whileTheDialogIsOpen);
            break;
        }
    }

    // The name is relative to the test folder: path() turns it into a file to inspect and native()
    // into the spelling expected in the report.
    static QString failingName(Target target)
    {
        switch (target) {
        case Target::ButtonFile: return QStringLiteral("out/b.tnd");
        case Target::DefaultsFile: return QStringLiteral("defaults.tnd");
        case Target::Swf: return QStringLiteral("out/b.swf");
        case Target::Page: return QStringLiteral("out/demobutton.htm");
        case Target::Embed: return QStringLiteral("out/b.js");
        }
        // Reached only by a value outside the enum; each listed target returns above.
        return {};
    }

    // Gives the command name that opens the report. The defaults file counts as Create Button,
    // since that command writes it.
    static QString what(Target target)
    {
        return target == Target::ButtonFile ? QStringLiteral("File > Save") : QStringLiteral("Create Button");
    }

    // Earlier files in out/ and the defaults file, each with its own text.
    void writeEarlierFiles()
    {
        // The text holds the file's own relative name, so "out/b.swf" contains "earlier
        // out/b.swf". A file overwritten with another's contents is noticed as well as one that
        // was cut or emptied.
        for (const char *name : {"out/b.tnd", "out/b.swf", "out/b.js", "out/demobutton.htm", "defaults.tnd"})
            uitest::writeBytes(path(QString::fromLatin1(name)), QByteArray("earlier ") + name);
    }

    // Works only for files made by writeEarlierFiles, or written with the same "earlier " text,
    // because the expected contents are rebuilt from the name.
    void checkEarlierFile(const QString &name)
    {
        QCOMPARE(uitest::readAll(path(name)), "earlier " + name.toUtf8());
    }

    // What a failed write of target must leave: the file itself and the later
    // files of the same run as they were, the earlier ones written.
    void checkAfterFailure(Target target)
    {
        // The failed target must hold its old bytes in full, neither emptied nor half written.
        checkEarlierFile(failingName(target));
        // Holds for every target: b.tnd is either the file that failed or one that Create Button
        // does not write.
        checkEarlierFile(QStringLiteral("out/b.tnd"));
        // The cases follow the order in which Create Button writes: SWF, embed file, page. The
        // further along the failure, the more files are new and the fewer are still the earlier
        // ones.
        switch (target) {
        case Target::ButtonFile:
        case Target::DefaultsFile:
            break;
        case Target::Swf:
            checkEarlierFile(QStringLiteral("out/b.js"));
            checkEarlierFile(QStringLiteral("out/demobutton.htm"));
            // The label keeps its initial text when no SWF was written. Once the SWF is on disk it
            // shows "b.swf", even if a later file of the run fails.
            QCOMPARE(form->FileName->text(), QStringLiteral("label24"));
            break;
        case Target::Embed:
            // CWS is the signature of a compressed SWF, so this file was replaced although the run
            // failed afterwards.
            QVERIFY(uitest::readAll(path("out/b.swf")).startsWith("CWS"));
            checkEarlierFile(QStringLiteral("out/demobutton.htm"));
            QCOMPARE(form->FileName->text(), QStringLiteral("b.swf"));
            break;
        case Target::Page:
            QVERIFY(uitest::readAll(path("out/b.swf")).startsWith("CWS"));
            QVERIFY(uitest::readAll(path("out/b.js")).startsWith("document.write("));
            QCOMPARE(form->FileName->text(), QStringLiteral("b.swf"));
            break;
        }
        // Either this is the target that failed, or the option that writes it was not ticked.
        checkEarlierFile(QStringLiteral("defaults.tnd"));
        // A failed run must not go on to open a document.
        QVERIFY(opened.isEmpty());
        // No temporary anywhere.
        QCOMPARE(entries(path("out")), (QStringList{"b.js", "b.swf", "b.tnd", "demobutton.htm"}));
        // The listing is exact, so a leftover of whatever name fails the test. It also means that
        // a test calling this helper cannot add files of its own to the folder beforehand.
        QCOMPARE(entries(path(QString())), (QStringList{"defaults.tnd", "egold1.jpg", "NoImage.jpg", "out"}));
    }

    // The full-disk test leaves the embed row out: the SWF is written first and is larger, so a
    // limit small enough to stop an 80-byte embed file would already have stopped the SWF.
    void addTargetRows(bool withEmbed)
    {
        QTest::addColumn<Target>("target");
        QTest::addColumn<qint64>("limit"); // bytes a file may reach on the "full disk"
        // Each limit lies below the size of its target but above the files written before it. For
        // the page, 4000 bytes let the SWF of about 1 KB and the embed file through and then stop
        // the page.
        QTest::newRow("button file") << Target::ButtonFile << qint64(10);
        QTest::newRow("defaults file") << Target::DefaultsFile << qint64(10);
        QTest::newRow("SWF") << Target::Swf << qint64(100);
        // A 48 x 24 button is about 1 KB and its embed file 80 bytes; the page is several KB.
        QTest::newRow("demo page") << Target::Page << qint64(4000);
        // The limit of this row is only a filler for the column, since readOnlyFile fetches the
        // target alone.
        if (withEmbed)
            QTest::newRow("embed file") << Target::Embed << qint64(0);
    }

private slots:
    void initTestCase() { startTestCase(); }
    void cleanupTestCase() { endTestCase(); }
    void init() { startTest(true); }

    void cleanup()
    {
        // A test that stops at a failed check may leave a folder locked. Both are unlocked before
        // endTest, so that the folder can be cleared and the next test can write.
        for (const QString &name : {QString(), QStringLiteral("out")})
            QFile::setPermissions(path(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        endTest();
    }

    // ---- button files ------------------------------------------------------

    void openBadButtonFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("first"); // the first lines; the rest of the 13 are empty
        // The row shows how lines are split: CR LF ends the first, a lone LF the second and a lone
        // CR the third, while NULs stay in the text. The byte 0x89 is not valid UTF-8 and turns
        // into U+FFFD. The length 20 is given because the array would otherwise end at the first
        // NUL.
        QTest::newRow("binary: a PNG header")
            << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 20)
            << QStringList{QStringLiteral("\uFFFDPNG"), QStringLiteral("\x1A"), QString(3, QChar(0)),
                           QStringLiteral("IHDR") + QString(3, QChar(0)) + QChar(0x10)};
        QTest::newRow("NUL bytes") << QByteArray("a\0b\r\n\0\r\nc", 9)
                                   << QStringList{QString("a") + QChar(0) + "b", QString(QChar(0)), "c"};
        // The lead byte 0xC3 lacks its second byte and gives one U+FFFD; 0xFF and 0xFE give one
        // each. Standing on the second line, that pair is not taken for a byte order mark.
        QTest::newRow("invalid UTF-8") << QByteArray("caf\xC3\r\n\xFF\xFEok\r\n")
                                       << QStringList{QStringLiteral("caf\uFFFD"), QStringLiteral("\uFFFD\uFFFDok")};
        // After the mark come four whole two-byte units, a, CR, LF and b, and the single last byte
        // is dropped: 2 + 4 x 2 + 1 = 11. The literal is split after \xFE because the letter a
        // would otherwise be read as one more hex digit.
        QTest::newRow("UTF-16 LE, odd number of bytes")
            << QByteArray("\xFF\xFE" "a\0\r\0\n\0b\0c", 11) << QStringList{"a", "b"};
        // 52,428,800 bytes without a line end, so the whole file becomes the first field and the
        // other twelve are empty.
        const QByteArray huge(50 * 1024 * 1024, 'x');
        QTest::newRow("one line of 50 MB") << huge << QStringList{QString::fromLatin1(huge)};
        QStringList thirteen;
        QByteArray million = testfiles::numberedLines(1000000, thirteen);
        thirteen[12] = QStringLiteral("egold1.jpg");
        million.replace("line 13\r\n", "egold1.jpg\r\n");
        QTest::newRow("a million lines") << million << thirteen;
    }

    // Opens showing the first 13 lines, with no report, and goes on working.
    void openBadButtonFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, first);
        // The rows list only the lines that hold something; the padding makes the comparison cover
        // the fields that must come out empty.
        QStringList expected = first;
        while (expected.size() < 13)
            expected << QString();
        uitest::writeBytes(path("bad.tnd"), bytes);
        // Both fields start with values that the file must replace. The picture also puts the
        // preview at 48 x 24, so a later 30 x 20 shows that the preview really changed.
        form->productname->setText(QStringLiteral("before"));
        form->But_Name->setEditText(QStringLiteral("egold1.jpg"));
        open(path("bad.tnd"));
        UITEST_NO_REPORTS();
        const QStringList shown = form->currentSettings().texts();
        QCOMPARE(shown.size(), 13);
        // The message names only the field, counted from 1, so a mismatch in the 50 MB row does
        // not print the text itself.
        for (int i = 0; i < 13; ++i)
            QVERIFY2(shown[i] == expected[i], qPrintable(QStringLiteral("field %1 differs").arg(i + 1)));
        // The preview follows line 13: the picture, or the placeholder for a name found nowhere.
        QCOMPARE(form->pictureBox2->size(), expected[12] == QLatin1String("egold1.jpg") ? QSize(48, 24) : QSize(30, 20));
        checkStillWorks();
    }

    // A button file that cannot be read is reported and changes no field.
    void openUnreadableButtonFile()
    {
#ifndef Q_OS_UNIX
        QSKIP("file permissions are POSIX here");
#else
        // Without this skip the open would succeed for root and no report would come.
        if (geteuid() == 0)
            QSKIP("root reads files whatever their permission bits; run this test as an unprivileged user to check it");
        // Thirteen lines that differ from what the form shows, so any field taken from the file
        // would be noticed.
        uitest::writeBytes(path("locked.tnd"), QByteArray("Other\r\n").repeated(13));
        QVERIFY(QFile::setPermissions(path("locked.tnd"), QFile::WriteOwner));
        form->productname->setText(QStringLiteral("Shop"));
        form->But_Name->setEditText(QStringLiteral("egold1.jpg"));
        const QStringList texts = form->currentSettings().texts();
        open(path("locked.tnd"));
        // Made readable again before the checks, so that a failed check does not leave a locked
        // file behind.
        QFile::setPermissions(path("locked.tnd"), QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(uitest::reports().size(), 1);
        QVERIFY2(uitest::reports()[0].startsWith(
                     QStringLiteral("File > Open failed.\n\nCould not read %1: ").arg(native("locked.tnd"))),
                 qPrintable(uitest::reports()[0]));
        // The first letter is left out so that either capitalisation of the system's message
        // matches.
        QVERIFY2(uitest::reports()[0].contains(QLatin1String("ermission denied")), qPrintable(uitest::reports()[0]));
        QCOMPARE(form->currentSettings().texts(), texts);
        uitest::reports().clear();
        checkStillWorks();
#endif
    }

    // ---- pictures -------------------------------------------------------------

    void badPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // "<dir>": a folder of that name
        QTest::addColumn<QString>("reason");
        const QByteArray jpeg = testpictures::jpegBytes(testpictures::patternImage(40, 20));
        // Finds the marker of the frame header. The row that keeps sof + 7 bytes ends inside that
        // header, before the picture's size is complete.
        const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
        // Built by hand, with lengths given because the literals contain NULs. The loop adds three
        // bytes for each of four colour components, and it is the count of four that leads to the
        // CMYK refusal.
        QByteArray cmyk("\xFF\xD8\xFF\xC0\x00\x14\x08\x00\x0A\x00\x0A\x04", 12);
        for (char c = 1; c <= 4; ++c)
            cmyk.append(c).append('\x11').append('\x00');
        cmyk += QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00\x12\xFF\xD9", 13);
        QTest::newRow("zero-byte picture") << "empty.jpg" << QByteArray() << "the file is empty";
        QTest::newRow("truncated JPEG") << "half.jpg" << jpeg.left(jpeg.size() / 2) << "damaged or cut short";
        QTest::newRow("JPEG cut in its frame header") << "frame.jpg" << jpeg.left(sof + 7) << "damaged or cut short";
        QTest::newRow("CMYK JPEG") << "cmyk.jpg" << cmyk << "CMYK";
        QTest::newRow("GIF of 0 x 0") << "zero.gif" << gifWithScreen(0, 0) << "no pixels";
        // The screen size alone decides here: 65535 pixels a side has to be refused with a clear
        // reason.
        QTest::newRow("GIF whose screen is 65535 x 65535") << "huge.gif" << gifWithScreen(65535, 65535)
                                                            << "larger than Flash players show";
        QTest::newRow("folder named x.jpg") << "x.jpg" << QByteArray("<dir>") << "it is a folder";
    }

    // The preview keeps its picture or reports, Create Button reports and writes nothing.
    void badPicture()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        if (bytes == "<dir>")
            QVERIFY(QDir().mkpath(path(name)));
        else
            uitest::writeBytes(path(name), bytes);
        // The earlier page serves as a witness: a run that wrote the page before noticing the bad
        // picture would change it.
        uitest::writeBytes(path("out/demobutton.htm"), "earlier page");
        form->But_Name->setEditText(QStringLiteral("egold1.jpg"));
        // Fixes the starting size, so that the checks below can tell a kept picture from a
        // replaced one.
        QCOMPARE(form->pictureBox2->size(), QSize(48, 24));
        // Changing the text already makes the preview load the file. That may or may not be
        // reported, but a report has to name the file.
        form->But_Name->setEditText(native(name));
        for (const QString &report : uitest::reports())
            QVERIFY2(report.contains(native(name)), qPrintable(report));
        // The placeholder (30 x 20) for a folder, which names no file; else the
        // earlier picture, or what Qt could make of the damaged one.
        if (bytes == "<dir>")
            QCOMPARE(form->pictureBox2->size(), QSize(30, 20));
        else if (!uitest::reports().isEmpty())
            QCOMPARE(form->pictureBox2->size(), QSize(48, 24));
        // Preview reports are dropped here so that the count below covers Create Button alone.
        uitest::reports().clear();

        // With the embed file switched on, all three outputs would be due, and the listing below
        // shows that none was made.
        form->javascript->setChecked(true);
        createButton(path("out/b"));
        // One report for the whole command, not one for each file it could not make.
        QCOMPARE(uitest::reports().size(), 1);
        const QString report = uitest::reports().constFirst();
        QVERIFY2(report.startsWith(QStringLiteral("Create Button failed.\n\nCould not read the picture %1: ")
                                       .arg(native(name))),
                 qPrintable(report));
        QVERIFY2(report.contains(reason), qPrintable(report));
        QCOMPARE(entries(path("out")), QStringList{"demobutton.htm"});
        QCOMPARE(uitest::readAll(path("out/demobutton.htm")), QByteArray("earlier page"));
        QVERIFY(opened.isEmpty());
        // The name stays in the field, so the user can correct it.
        QCOMPARE(form->But_Name->currentText(), native(name));
        uitest::reports().clear();
        checkStillWorks();
    }

    // Each row pairs a picture with the size that both the preview and the finished movie must
    // have.
    void goodPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::newRow("progressive JPEG")
            << "p.jpg" << testpictures::jpegBytes(testpictures::patternImage(40, 20), 90, true) << QSize(40, 20);
        // The name has a folder part and characters from outside Latin-1, so folder and file both
        // depend on Unicode paths.
        QTest::newRow("non-ASCII path") << QStringLiteral("Caf\u00E9 \u2603/kn\u00F6pfe \u91D1.jpg")
                                        << testpictures::jpegBytes(testpictures::patternImage(36, 18)) << QSize(36, 18);
        // Two frames of 1 x 1 over a 5 x 4 screen: the first frame is the picture.
        QByteArray animated("GIF89a\x05\x00\x04\x00\x80\x00\x00" "\x00\x00\x00\xFF\xFF\xFF", 19);
        for (int frame = 0; frame < 2; ++frame)
            animated += QByteArray("\x21\xF9\x04\x00\x32\x00\x00\x00"
                                   "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00", 23);
        // The expected size is that of the screen, 5 x 4, not of the 1 x 1 frames. The semicolon
        // is the byte that ends a GIF.
        QTest::newRow("animated GIF") << "moving.gif" << animated + ';' << QSize(5, 4);
    }

    void goodPicture()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        // Only the non-ASCII row needs a new folder; for the others this is the test folder, and
        // mkpath succeeds on one that exists.
        QVERIFY(QDir().mkpath(QFileInfo(path(name)).absolutePath()));
        uitest::writeBytes(path(name), bytes);
        form->But_Name->setEditText(native(name));
        UITEST_NO_REPORTS();
        QCOMPARE(form->pictureBox2->size(), size);
        createButton(path("out/b"));
        UITEST_NO_REPORTS();
        const swftest::Movie movie = swftest::readMovie(uitest::readAll(path("out/b.swf")));
        QVERIFY2(movie.ok, qPrintable(movie.problem));
        // SWF measures in twips, 20 to a pixel: the 40 x 20 picture must give a movie of 800 x
        // 400.
        QCOMPARE(movie.widthTwips(), size.width() * 20);
        QCOMPARE(movie.heightTwips(), size.height() * 20);
        // A successful run opens exactly one document, where the failing runs open none.
        QCOMPARE(opened.size(), 1);
    }

    // A picture name of megabytes (from a damaged button file, say) is named
    // in the report by its start and end, so that the box shows at once.
    void hugePictureNameIsReportedShortly()
    {
        // Removing the hook brings up the real message box, whose text is tested here. The guard
        // puts the hook back even when a check returns early, so later tests still collect their
        // reports.
        tollendar::setErrorReportHook({});
        const auto rehook = qScopeGuard([] { uitest::watchReports(); });
        // The emoji takes two UTF-16 units, so the shortened name must not be cut between them;
        // the check of the text's end would show it.
        const QString huge = QStringLiteral("x").repeated(2 * 1024 * 1024) + QStringLiteral("\U0001F600.jpg");
        uitest::writeBytes(path("huge.tnd"), QByteArray("\r\n").repeated(12) + huge.toUtf8() + "\r\n");
        open(path("huge.tnd"));
        QCOMPARE(form->But_Name->currentText(), huge);
        QString text;
        // Registered before createButton, which does not return until the box is closed. The text
        // is copied out while the box still exists.
        uitest::whenShown<QMessageBox>(QStringLiteral("errorReport"), [&](QMessageBox *box) {
            text = box->text();
            uitest::clickChild(box, QStringLiteral("continueButton"));
        });
        createButton(path("out/b"));
        // Named relative to the SWF's folder, which the save dialog has made current.
        QVERIFY2(text.startsWith(QStringLiteral("Create Button failed.\n\nCould not read the picture %1xxx")
                                     .arg(native("out") + QDir::separator())),
                 qPrintable(text.left(200)));
#ifdef Q_OS_WIN
        const QString reason = QStringLiteral("the file does not exist"); // the long form reaches any length
#else
        const QString reason = QStringLiteral("the name is too long");
#endif
        QVERIFY2(text.endsWith(QStringLiteral("xxx\U0001F600.jpg: ") + reason), qPrintable(text.right(200)));
        // The bound covers the whole message, command and reason included, against a name of more
        // than two million characters.
        QVERIFY2(text.size() < 2100, qPrintable(QString::number(text.size())));
        QVERIFY(text.contains(QStringLiteral(" \u2026 ")));
        // Nothing was written, not even a temporary.
        QCOMPARE(entries(path("out")), QStringList());
        QVERIFY(form->isVisible());
    }

    // ---- failing writes ---------------------------------------------------------

    void fullDisk_data() { addTargetRows(false); }

    // Follows one target through a failure and a retry. With the "SWF" row, writing stops at 100
    // bytes, the earlier b.swf must survive, and the second run must produce a file longer than
    // that.
    void fullDisk()
    {
#ifndef Q_OS_UNIX
        QSKIP("needs a file-size limit (setrlimit)");
#else
        QFETCH(Target, target);
        QFETCH(qint64, limit);
        writeEarlierFiles();
        form->But_Name->setEditText(QStringLiteral("egold1.jpg"));
        std::unique_ptr<FileSizeLimit> full;
        // The limit starts only when the dialog is open, after the earlier files are in place. It
        // applies to the whole process, so it must not last longer than the command.
        const auto fill = [&] { full = std::make_unique<FileSizeLimit>(rlim_t(limit)); };
        writeTarget(target, fill);
        // full is still null if the dialog never opened, which would mean that the failure was
        // never set up.
        QVERIFY(full && full->ok());
        // Lifted before any comparison, so that neither the checks nor the test's own output run
        // into the limit.
        full.reset();
        QCOMPARE(uitest::reports(), QStringList{QStringLiteral("%1 failed.\n\nCould not write %2: File too large")
                                                    .arg(what(target), native(failingName(target)))});
        checkAfterFailure(target);

        // With room again the same command works.
        uitest::reports().clear();
        writeTarget(target, [] {});
        UITEST_NO_REPORTS();
        // A finished file larger than the limit confirms that the limit really stood in the way
        // the first time.
        QVERIFY(uitest::readAll(path(failingName(target))).size() > limit);
        checkStillWorks();
#endif
    }

    void readOnlyFile_data() { addTargetRows(true); }

    // Locks the single file while its folder stays writable. Replacing the file through a new one
    // would be possible there, yet the command has to refuse and leave the earlier contents alone.
    void readOnlyFile()
    {
        QFETCH(Target, target);
        writeEarlierFiles();
        const QString locked = path(failingName(target));
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        form->But_Name->setEditText(QStringLiteral("egold1.jpg"));
        writeTarget(target, [] {});
        // Unlocked before the checks, so that a failing check leaves nothing locked.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(uitest::reports(), QStringList{QStringLiteral("%1 failed.\n\nCould not write %2: the file is read-only")
                                                    .arg(what(target), native(failingName(target)))});
        checkAfterFailure(target);
        uitest::reports().clear();
        checkStillWorks();
    }

    // The page goes beside the SWF, so it cannot meet a locked folder alone.
    void readOnlyFolder_data()
    {
        // No limit column here, so the rows are written out instead of taken from addTargetRows.
        QTest::addColumn<Target>("target");
        QTest::newRow("button file") << Target::ButtonFile;
        QTest::newRow("defaults file") << Target::DefaultsFile;
        QTest::newRow("SWF") << Target::Swf;
    }

    // Has two halves in the same locked folder: first the target is missing and cannot be created,
    // then it exists and must be rewritten without a new file beside it.
    void readOnlyFolder()
    {
#ifndef Q_OS_UNIX
        QSKIP("folder permissions are POSIX here");
#else
        if (geteuid() == 0)
            QSKIP("root ignores the permission bits of folders; run this test as an unprivileged user to check it");
        QFETCH(Target, target);
        // The target is new there: it cannot be made, and that is reported.
        writeEarlierFiles();
        QVERIFY(QFile::remove(path(failingName(target))));
        // For the defaults file this is the test folder itself, for the others "out".
        const QString lockedFolder = QFileInfo(path(failingName(target))).absolutePath();
        // Read and execute still allow listing and entering the folder, but no file can be
        // created, renamed or removed in it.
        QVERIFY(QFile::setPermissions(lockedFolder, QFile::ReadOwner | QFile::ExeOwner));
        form->But_Name->setEditText(QStringLiteral("egold1.jpg"));
        writeTarget(target, [] {});
        QFile::setPermissions(lockedFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(uitest::reports().size(), 1);
        QVERIFY2(uitest::reports()[0].startsWith(QStringLiteral("%1 failed.\n\nCould not write %2: ")
                                                     .arg(what(target), native(failingName(target)))),
                 qPrintable(uitest::reports()[0]));
        QVERIFY2(uitest::reports()[0].contains(QLatin1String("ermission denied")), qPrintable(uitest::reports()[0]));
        QVERIFY(!QFileInfo::exists(path(failingName(target))));
        QVERIFY(opened.isEmpty());
        // In the SWF row this file is the target, removed above, so there is nothing to compare.
        if (target != Target::Swf)
            checkEarlierFile(QStringLiteral("out/b.swf"));
        checkEarlierFile(QStringLiteral("out/demobutton.htm"));
        uitest::reports().clear();

        // A writable earlier file there is rewritten in place.
        uitest::writeBytes(path(failingName(target)), "earlier " + failingName(target).toUtf8());
        QVERIFY(QFile::setPermissions(lockedFolder, QFile::ReadOwner | QFile::ExeOwner));
        // With no temporary possible, only writing into the existing file can succeed. The SWF row
        // also rewrites b.js and the page, both still there from writeEarlierFiles.
        writeTarget(target, [] {});
        QFile::setPermissions(lockedFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        UITEST_NO_REPORTS();
        const QByteArray rewritten = uitest::readAll(path(failingName(target)));
        // The contents must be new and not empty; an untouched earlier file would mean that the
        // command failed silently.
        QVERIFY(!rewritten.isEmpty() && rewritten != "earlier " + failingName(target).toUtf8());
        checkStillWorks();
#endif
    }

    // The program folder (MyPath, here from a command-line open) is removed
    // while the save dialog of Create Button is open: the defaults file
    // cannot be written, and that is reported.
    void defaultsIntoAFolderThatVanished()
    {
        QVERIFY(QDir().mkpath(path("prog")));
        // Twelve lines of "Shop" and the picture name make up the 13 lines of a button file.
        uitest::writeBytes(path("start.tnd"), QByteArray("Shop\r\n").repeated(12) + "egold1.jpg\r\n");
        // Replaces the form made for the test, because the command line is read by the
        // constructor. The program named there need not exist: only its folder matters, and it
        // becomes MyPath.
        form = std::make_unique<Form1>(
            QStringLiteral("\"%1\" \"%2\"").arg(native("prog/tollendar.exe"), native("start.tnd")));
        form->show();
        QCOMPARE(form->MyPath, native("prog") + QDir::separator());
        QCOMPARE(form->productname->text(), QStringLiteral("Shop"));
        form->defaults->setChecked(true);
        // The folder goes while the dialog is open, after the form has stored its path. The dialog
        // is then cancelled, which leaves the defaults file as the only write.
        uitest::cancelFileDialog(QStringLiteral("saveFileDialog2"),
                                 [&](QFileDialog *) { QVERIFY(QDir(path("prog")).removeRecursively()); });
        form->button1->click();
        QCOMPARE(uitest::reports().size(), 1);
        QVERIFY2(uitest::reports()[0].startsWith(QStringLiteral("Create Button failed.\n\nCould not write %1: ")
                                                     .arg(native("prog/defaults.tnd"))),
                 qPrintable(uitest::reports()[0]));
        // The failed write must not bring the folder back.
        QVERIFY(!QFileInfo::exists(path("prog")));
        uitest::reports().clear();
        checkStillWorks();
    }

    // No program to show the help documents (the offscreen platform has none):
    // each is reported, and nothing else changes.
    void helpWithNoViewer()
    {
        // Documents now go to the real desktop service instead of the test's catcher. The guard
        // restores the catcher on every way out.
        useTheDesktop();
        const auto restore = qScopeGuard([this] { catchDocuments(); });
        // The documents have to exist, so that the failure is the absent viewer and not an absent
        // file.
        uitest::writeBytes(path("egold.chm"), "help");
        uitest::writeBytes(path("tollendarinflash.pdf"), "%PDF-1.4");
        form->productname->setText(QStringLiteral("Shop"));
        form->But_Name->setEditText(QStringLiteral("egold1.jpg"));
        const QStringList texts = form->currentSettings().texts();
        // Taken after the two documents are made, so that the comparison at the end shows only
        // what the commands changed.
        const QStringList files = entries(path(QString()));
        form->menuItem9->trigger();
        form->menuItem10->trigger();
        // The list is compared whole, so there must be two reports, in the order of the two
        // triggers.
        QCOMPARE(uitest::reports(),
                 (QStringList{QStringLiteral("Help > Contents failed.\n\nCould not open %1: %2")
                                  .arg(native("egold.chm"), noOpener()),
                              QStringLiteral("Help > How do I use my button in Macromedia Flash? failed.\n\n"
                                             "Could not open %1: %2")
                                  .arg(native("tollendarinflash.pdf"), noOpener())}));
        QCOMPARE(form->currentSettings().texts(), texts);
        QCOMPARE(form->pictureBox2->size(), QSize(48, 24));
        QCOMPARE(QDir::currentPath(), path(QString()));
        QCOMPARE(entries(path(QString())), files);
        QVERIFY(form->isVisible());
        uitest::reports().clear();
        checkStillWorks();
    }

    // The folder chosen in the Save dialog is removed before the file is written.
    // A name holding a NUL, typed into a save dialog, is refused as such:
    // cut at the NUL it would name the picture.
    void aNulInADialogNameIsRefused_data()
    {
        // The text selects the command and is also the start of the expected report.
        QTest::addColumn<QString>("command");
        QTest::newRow("File > Save") << "File > Save";
        QTest::newRow("Create Button") << "Create Button";
    }

    void aNulInADialogNameIsRefused()
    {
#ifdef Q_OS_WIN
        QSKIP("Qt's dialog keeps such a name to itself on Windows (it stops at it, not handing it over); the file "
              "layer's refusal is tested by tst_hostilefiles");
#endif
        QFETCH(QString, command);
        const QByteArray picture = uitest::readAll(path("egold1.jpg"));
        const QStringList before = entries(path(QString()));
        form->But_Name->setEditText(QStringLiteral("egold1.jpg"));
        // Up to the NUL this is the full path of an existing picture, so a cut name would
        // overwrite it.
        const QString typed = path("egold1.jpg") + QChar(0) + QStringLiteral("x");
        if (command == QLatin1String("File > Save"))
            save(typed);
        else
            createButton(typed);
        QCOMPARE(uitest::reports().size(), 1);
        const QString report = uitest::reports()[0];
        QVERIFY2(report.startsWith(command + QStringLiteral(" failed.\n\nCould not write ")), qPrintable(report));
        QVERIFY2(report.endsWith(QStringLiteral(": the name holds a NUL character (\\x00), which would cut it short and "
                                                "name another file")),
                 qPrintable(report));
        // The picture's bytes are compared as well as the listing, because an overwritten file
        // would leave the listing unchanged.
        QCOMPARE(uitest::readAll(path("egold1.jpg")), picture);
        QCOMPARE(entries(path(QString())), before);
        uitest::reports().clear();
        checkStillWorks();
    }

    void saveIntoAFolderThatVanished()
    {
        // The folder must exist when the path is typed; the callback removes it while the save is
        // under way.
        QVERIFY(QDir().mkpath(path("gone")));
        form->productname->setText(QStringLiteral("Shop"));
        save(path("gone/b"), [&] { QVERIFY(QDir(path("gone")).removeRecursively()); });
        QCOMPARE(uitest::reports().size(), 1);
        QVERIFY2(uitest::reports()[0].startsWith(
                     QStringLiteral("File > Save failed.\n\nCould not write %1: ").arg(native("gone/b.tnd"))),
                 qPrintable(uitest::reports()[0]));
        // Saving must report the missing folder, not create it anew.
        QVERIFY(!QFileInfo::exists(path("gone")));
        uitest::reports().clear();
        checkStillWorks();
    }
};

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(RobustWindow)
#include "tst_robust_window.moc"
