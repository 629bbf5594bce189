// Windows only: what Explorer shows of both programs, read through Windows'
// own calls: the version information (GetFileVersionInfoW), the one
// application manifest (FindResourceW with RT_MANIFEST) and the icon
// (ExtractIconExW, and every size of the icon group).
#include "ui/about.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Windows takes these paths as given, so the slashes of the UTF-8 build paths become backslashes
// here; the string owns its text and must outlive a pointer taken from it.
QString native(const char *path) { return QDir::toNativeSeparators(QString::fromUtf8(path)); }

// The programs' file as a module whose resources can be read, not run.
struct Module {
    // Both flags map the file without running its code or loading what it imports. A failed load
    // leaves the handle null, so callers check it before use.
    explicit Module(const QString &path)
        : handle(LoadLibraryExW(reinterpret_cast<LPCWSTR>(path.utf16()), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE))
    {
    }
    ~Module()
    {
        if (handle)
            FreeLibrary(handle);
    }
    // A copy would hold the same handle, and two destructors would then free it twice.
    Module(const Module &) = delete;
    Module &operator=(const Module &) = delete;
    HMODULE handle;
};

// Gives back a copy of the bytes, so the result stays good after the module is freed. A resource
// that is not found or does not load gives an empty array.
QByteArray resource(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return {};
    HGLOBAL loaded = LoadResource(module, found);
    const void *data = loaded ? LockResource(loaded) : nullptr;
    return data ? QByteArray(static_cast<const char *>(data), qsizetype(SizeofResource(module, found))) : QByteArray();
}

// Every (name, language) of one resource type.
int countResources(HMODULE module, LPCWSTR type)
{
    // The callbacks are plain functions and cannot capture, so the counter's address travels
    // through both enumerations as the LONG_PTR. One name in two languages counts as 2; a type
    // with no entries leaves 0.
    int count = 0;
    EnumResourceNamesW(
        module, type,
        [](HMODULE m, LPCWSTR t, LPWSTR name, LONG_PTR param) -> BOOL {
            EnumResourceLanguagesW(
                m, t, name,
                [](HMODULE, LPCWSTR, LPCWSTR, WORD, LONG_PTR p) -> BOOL {
                    ++*reinterpret_cast<int *>(p);
                    return TRUE;
                },
                param);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&count));
    return count;
}

// The window icon (wider than high) scaled to the width of a square of the
// given side, centred top to bottom on a transparent ground: what the
// programs' icon must look like at that size.
QImage expectedIcon(int side)
{
    const QImage icon(native(TOLLENDAR_SOURCE_DIR "/assets/icon.png"));
    // The cast makes the division a real one before rounding: a 64 by 48 picture at side 16 gives
    // 48 * 16 / 64 = 12.
    const int height = qRound(double(icon.height()) * side / icon.width());
    const QImage scaled = icon.scaled(side, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    QImage square(side, side, QImage::Format_ARGB32);
    // A new QImage holds whatever was in memory, and the rows above and below the picture are not
    // written by the loop.
    square.fill(Qt::transparent);
    // With side 16 and height 12 the picture starts at row (16 - 12) / 2 = 2. An odd remainder
    // leaves the extra row at the bottom. The height must not exceed the side, or rows would fall
    // outside the square.
    for (int y = 0; y < scaled.height(); ++y)
        for (int x = 0; x < scaled.width(); ++x)
            square.setPixel((side - scaled.width()) / 2 + x, (side - scaled.height()) / 2 + y, scaled.pixel(x, y));
    return square;
}

// The mean difference of two pictures of one size, over all four channels
// (colours weighed by their opacity, so a transparent pixel's colour counts not).
double meanDifference(const QImage &a, const QImage &b)
{
    const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    // The size of the first picture rules the loop and the second is read at the same places, so
    // callers compare the sizes before they call this.
    for (int y = 0; y < pa.height(); ++y)
        for (int x = 0; x < pa.width(); ++x) {
            const QRgb p = pa.pixel(x, y), q = pb.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q))
                   + std::abs(qAlpha(p) - qAlpha(q));
        }
    // The result runs from 0 for equal pictures to 255. An opaque black pixel against a
    // transparent one differs in opacity alone: 255 / 4 = 63.75.
    return sum / (4.0 * pa.width() * pa.height());
}

// The mean difference of the opacity alone.
double alphaDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y)));
    return sum / (a.width() * a.height());
}

// Takes over the icon: it is destroyed once its pixels are copied, so the caller must not use the
// handle again.
QImage imageOf(HICON icon)
{
    const QImage image = QImage::fromHICON(icon);
    DestroyIcon(icon);
    return image;
}

} // namespace

// Qt Test runs each slot once for every row its _data slot adds, so each check is made on both
// programs. The row maker programs() stands outside the slots, or it would run as a test itself.
class WindowsResources : public QObject {
    Q_OBJECT

    void programs()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("tollendar.exe") << native(TOLLENDAR_PROGRAM);
        QTest::newRow("tollendar-make.exe") << native(TOLLENDAR_MAKE);
    }

private slots:
    void versionInformation_data() { programs(); }
    void versionInformation()
    {
        QFETCH(QString, path);
        const auto *file = reinterpret_cast<LPCWSTR>(path.utf16());
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
        QVERIFY2(size > 0, "no version information");
        // The pointers VerQueryValueW hands out below (fixed, translation, value) point into this
        // buffer, so it must neither go nor be resized while they are used.
        std::vector<char> data(size);
        QVERIFY(GetFileVersionInfoW(file, 0, size, data.data()));

        // The numbers, from the project's version.
        const QStringList version = QStringLiteral(TOLLENDAR_VERSION).split(u'.');
        VS_FIXEDFILEINFO *fixed = nullptr;
        UINT length = 0;
        QVERIFY(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
        QCOMPARE(fixed->dwSignature, DWORD(0xFEEF04BD));
        // The major number is in the high word and the minor in the low one: 1.2 is 0x00010002. A
        // part missing from the project's version reads as 0.
        QCOMPARE(int(HIWORD(fixed->dwFileVersionMS)), version.value(0).toInt());
        QCOMPARE(int(LOWORD(fixed->dwFileVersionMS)), version.value(1).toInt());
        QCOMPARE(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
        QCOMPARE(fixed->dwFileType, DWORD(VFT_APP));

        // The texts, in the one language the file names.
        struct Translation {
            WORD language, codePage;
        } *translation = nullptr;
        QVERIFY(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translation),
                               &length));
        // One pair of language and code page takes four bytes; a second language would make the
        // length 8 and fail here.
        QCOMPARE(length, UINT(sizeof(Translation)));
        // The block is named by both numbers as four hex digits each, with leading zeros: language
        // 0x0409 and code page 0x04B0 give \StringFileInfo\040904b0\.
        const QString block = QStringLiteral("\\StringFileInfo\\%1%2\\")
                                  .arg(translation->language, 4, 16, QLatin1Char('0'))
                                  .arg(translation->codePage, 4, 16, QLatin1Char('0'));
        // A missing text comes back as "(none)", so the comparison fails with something readable
        // instead of following a null pointer.
        const auto text = [&](const char *name) {
            const QString key = block + QLatin1String(name);
            wchar_t *value = nullptr;
            UINT chars = 0;
            if (!VerQueryValueW(data.data(), reinterpret_cast<LPCWSTR>(key.utf16()), reinterpret_cast<void **>(&value),
                                &chars) || !value)
                return QStringLiteral("(none)");
            // The length may count the closing null, which would spoil the comparison: "1.0"
            // reported as 4 characters is cut to 3. The test for 0 guards the index.
            return QString::fromWCharArray(value, chars > 0 && value[chars - 1] == 0 ? chars - 1 : chars);
        };
        QCOMPARE(text("ProductName"), QStringLiteral("Tollendar"));
        QCOMPARE(text("FileVersion"), QStringLiteral(TOLLENDAR_VERSION));
        QCOMPARE(text("ProductVersion"), QStringLiteral(TOLLENDAR_VERSION));
        QCOMPARE(text("OriginalFilename"), QFileInfo(path).fileName());
        QVERIFY(text("FileDescription").startsWith(QLatin1String("Tollendar")));

        // The copyright and version as the About box shows them.
        tollendar::about box;
        // The labels are found by object name, so renaming them in the About box gives null here
        // and fails the check before they are read.
        const auto *copyright = box.findChild<QLabel *>(QStringLiteral("label2"));
        const auto *versionLabel = box.findChild<QLabel *>(QStringLiteral("label6"));
        QVERIFY(copyright && versionLabel);
        QCOMPARE(text("LegalCopyright"), copyright->text());
        QCOMPARE(QStringLiteral("Version ") + text("ProductVersion"), versionLabel->text());
    }

    void manifest_data() { programs(); }
    void manifest()
    {
        QFETCH(QString, path);
        const Module module(path);
        // Must come first: with a null module the resource calls would read this test's own
        // program instead.
        QVERIFY(module.handle);
        // Exactly one: a second (a tool chain's default) would leave Windows to pick.
        QCOMPARE(countResources(module.handle, RT_MANIFEST), 1);
        // The count above does not say under which number the manifest stands; Windows reads a
        // program's own from this one.
        const QByteArray xml = resource(module.handle, CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
        QVERIFY2(!xml.isEmpty(), "no manifest of the process (resource 1)");

        // A set, since the order of the entries is free; one missing or one too many still fails
        // the comparison.
        QSet<QString> systems;
        QString dpiAwareness, longPathAware, executionLevel;
        QXmlStreamReader reader(xml);
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            // The name comes without its namespace prefix, so the manifest may choose prefixes
            // freely.
            const auto name = reader.name();
            if (name == QLatin1String("supportedOS"))
                systems << reader.attributes().value(QLatin1String("Id")).toString().toLower();
            else if (name == QLatin1String("requestedExecutionLevel"))
                executionLevel = reader.attributes().value(QLatin1String("level")).toString();
            else if (name == QLatin1String("dpiAwareness"))
                dpiAwareness = reader.readElementText();
            else if (name == QLatin1String("longPathAware"))
                longPathAware = reader.readElementText();
        }
        // An error also ends the loop, with the values only partly gathered, so it is reported
        // before they are compared.
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        // Windows 7, 8, 8.1, and 10 with 11, by the identifiers Windows documents.
        const QSet<QString> expected{QStringLiteral("{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"),
                                     QStringLiteral("{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"),
                                     QStringLiteral("{1f676c76-80e1-4239-95bb-83d0f6d0da78}"),
                                     QStringLiteral("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}")};
        QCOMPARE(systems, expected);
        QCOMPARE(dpiAwareness, QStringLiteral("PerMonitorV2"));
        QCOMPARE(longPathAware, QStringLiteral("true"));
        QCOMPARE(executionLevel, QStringLiteral("asInvoker"));
    }

    void icon_data() { programs(); }
    void icon()
    {
        QFETCH(QString, path);
        const auto *file = reinterpret_cast<LPCWSTR>(path.utf16());
        // What Explorer takes: one icon, at the system's two sizes.
        QCOMPARE(ExtractIconExW(file, -1, nullptr, nullptr, 0), UINT(1));
        HICON large = nullptr, small = nullptr;
        // The large and the small icon are counted separately, hence 2 for one index.
        QCOMPARE(ExtractIconExW(file, 0, &large, &small, 1), UINT(2));
        QVERIFY(large && small);
        const QImage largeImage = imageOf(large), smallImage = imageOf(small);
        const int largeSide = GetSystemMetrics(SM_CXICON), smallSide = GetSystemMetrics(SM_CXSMICON);
        QCOMPARE(largeImage.size(), QSize(largeSide, largeSide));
        QCOMPARE(smallImage.size(), QSize(smallSide, smallSide));
        QVERIFY2(meanDifference(largeImage, expectedIcon(largeSide)) < 4, "the large icon is not the window icon");
        // Wine hands the small one over in other colours (each size read
        // alone below is exact); its outline must be the icon's.
        QVERIFY2(alphaDifference(smallImage, expectedIcon(smallSide)) < 4, "the small icon is not the window icon");

        // Every size of the group, each the window icon.
        const Module module(path);
        QVERIFY(module.handle);
        QCOMPARE(countResources(module.handle, RT_GROUP_ICON), 1);
        HRSRC groupResource = nullptr;
        // The group's name is not known beforehand, so the enumeration supplies it and FALSE stops
        // at the first, the only one by the count above. Stopping makes the call itself report
        // failure, so the found resource is checked instead.
        EnumResourceNamesW(
            module.handle, RT_GROUP_ICON,
            [](HMODULE m, LPCWSTR type, LPWSTR name, LONG_PTR param) -> BOOL {
                *reinterpret_cast<HRSRC *>(param) = FindResourceW(m, name, type);
                return FALSE;
            },
            reinterpret_cast<LONG_PTR>(&groupResource));
        QVERIFY(groupResource);
        const auto *group = static_cast<const BYTE *>(LockResource(LoadResource(module.handle, groupResource)));
        QVERIFY(group);
        // The group opens with three little-endian words, the last being the number of entries:
        // bytes 5 and 0 mean 5.
        const int count = group[4] | group[5] << 8;
        QList<int> sides;
        for (int i = 0; i < count; ++i) {
            // Entries follow the 6-byte header at 14 bytes each, so the third starts at 6 + 28 =
            // 34. Reading single bytes avoids any padding a struct might add.
            const BYTE *entry = group + 6 + 14 * i; // the packed entry of a group in a module
            // One byte cannot hold 256, so the format writes it as 0.
            const int side = entry[0] == 0 ? 256 : entry[0];
            const int bits = entry[6] | entry[7] << 8;
            const int id = entry[12] | entry[13] << 8;
            QCOMPARE(bits, 32);
            sides << side;
            QByteArray image = resource(module.handle, MAKEINTRESOURCEW(id), RT_ICON);
            QVERIFY(!image.isEmpty());
            // Asked for at its own side, the image is not rescaled, so the comparison judges the
            // stored picture itself.
            HICON made = CreateIconFromResourceEx(reinterpret_cast<PBYTE>(image.data()), DWORD(image.size()), TRUE,
                                                  0x00030000, side, side, LR_DEFAULTCOLOR);
            QVERIFY2(made, qPrintable(QStringLiteral("the %1-pixel icon does not load").arg(side)));
            const QImage picture = imageOf(made);
            QCOMPARE(picture.size(), QSize(side, side));
            QVERIFY2(meanDifference(picture, expectedIcon(side)) < 4,
                     qPrintable(QStringLiteral("the %1-pixel icon is not the window icon").arg(side)));
        }
        // The group may list its sizes in any order. A list rather than a set makes a repeated
        // size fail, and an empty group, which skips the loop, fails here too.
        std::sort(sides.begin(), sides.end());
        QCOMPARE(sides, (QList<int>{16, 24, 32, 48, 256}));
    }
};

// The About box is made of widgets, which need the QApplication this macro sets up.
QTEST_MAIN(WindowsResources)
#include "tst_windows_resources.moc"
