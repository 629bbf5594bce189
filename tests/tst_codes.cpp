/*
 * Tests that currency and metal names become code strings by exact match, with "1" for the
 * unlisted texts tried here, and that a settings record keeps thirteen texts in one fixed order.
 * The lookup tests are table-driven: Qt runs a test's _data slot first, then the test once per
 * row. The remaining tests tie the tables, the record's initial values and the lookups together,
 * so a changed code or a reordered field is noticed.
 */
#include "settings/buttonsettings.h"
#include "settings/codes.h"

#include <QTest>

using namespace tollendar;

class TestCodes : public QObject {
    Q_OBJECT
private slots:
    void currency_data();
    void currency();
    void metal_data();
    void metal();
    void tablesInBoxOrder();
    void recordStartsWithInitialValues();
    void textsFollowFixedOrder();
};

void TestCodes::currency_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    // The pairs are written out here and not read from currencyTable(), so a wrong entry in that
    // table cannot confirm itself.
    const char *rows[][2] = {
        {"US Dollars", "1"},           {"Canadian Dollar (CAD)", "2"},    {"French Franc (FRF)", "33"},
        {"Swiss Francs (CHF)", "41"},  {"Gt. Britain Pound (GBP)", "44"}, {"Deutschemark (DEM)", "49"},
        {"Australian Dollar (AUD)", "61"}, {"Japanese Yen (JPY)", "81"},  {"Euro (EUR)", "85"},
        {"Belgian Franc (BEF)", "86"}, {"Austrian Schilling (ATS)", "87"}, {"Greek Drachma (GRD)", "88"},
        {"Spanish Peseta (ESP)", "89"}, {"Irish Pound (IEP)", "90"},      {"Italian Lira (ITL)", "91"},
        {"Luxembourg Franc (LUF)", "92"}, {"Dutch Guilder (NLG)", "93"},  {"Portuguese Escudo (PTE)", "94"},
        {"Finnish Markka (FIM)", "95"}, {"Estonian Kroon (EEK)", "96"},   {"Lithuanian Litas (LTL)", "97"},
        {"Gram (g)", "8888"},          {"Troy Ounce (oz)", "9999"},
    };
    for (auto &row : rows)
        QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
    // The fallback equals the code of US Dollars, so a caller cannot tell an unknown name from
    // that currency by the code alone.
    QTest::newRow("unknown") << "Bitcoin" << "1";
    QTest::newRow("empty") << "" << "1";
    QTest::newRow("lower case") << "euro (eur)" << "1";
    // Nothing is trimmed: with one blank more, the euro's "85" turns into the fallback "1".
    QTest::newRow("trailing blank") << "Euro (EUR) " << "1";
    QTest::newRow("leading blank") << " Gram (g)" << "1";
}

void TestCodes::currency()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QCOMPARE(currencyCode(name), code);
}

void TestCodes::metal_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::newRow("Buyer's Choice") << "Buyer's Choice" << "0";
    QTest::newRow("Gold") << "Gold" << "1";
    QTest::newRow("Silver") << "Silver" << "2";
    QTest::newRow("Platinum") << "Platinum" << "3";
    QTest::newRow("Palladium") << "Palladium" << "4";
    // An unknown metal is Gold's code, not Buyer's Choice's.
    QTest::newRow("unknown") << "Copper" << "1";
    QTest::newRow("lower case") << "buyer's choice" << "1";
    QTest::newRow("trailing blank") << "Silver " << "1";
    QTest::newRow("currency name") << "US Dollars" << "1";
}

void TestCodes::metal()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QCOMPARE(metalCode(name), code);
}

void TestCodes::tablesInBoxOrder()
{
    QCOMPARE(QLatin1String(currencyTable().front().name), QLatin1String("US Dollars"));
    // Index 21 is the 22nd entry: the 21 currencies come first, then the two weights.
    QCOMPARE(QLatin1String(currencyTable()[21].name), QLatin1String("Gram (g)"));
    QCOMPARE(QLatin1String(currencyTable().back().name), QLatin1String("Troy Ounce (oz)"));
    QCOMPARE(QLatin1String(metalTable().front().name), QLatin1String("Buyer's Choice"));
    QCOMPARE(QLatin1String(metalTable().back().name), QLatin1String("Palladium"));
}

void TestCodes::recordStartsWithInitialValues()
{
    const ButtonSettings s;
    QCOMPARE(s.texts(), QStringList({"", "", "1", "0", "", "", "", "", "", "", "LINK", "LINK", ""}));
    // The inner parentheses keep the macro from taking the commas inside the braces as argument
    // separators.
    QVERIFY((s.PanelSWFBackColor == swf::Rgb{255, 255, 255}));
    QVERIFY(!s.javascript);
    // The initial codes are those of the initial box texts.
    QCOMPARE(currencyCode("US Dollars"), s.quantity);
    QCOMPARE(metalCode("Buyer's Choice"), s.tax);
}

void TestCodes::textsFollowFixedOrder()
{
    ButtonSettings s;
    // Thirteen different letters, so two swapped fields cannot pass unnoticed.
    const QStringList values = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m"};
    s.setTexts(values);
    QCOMPARE(s.productname, "a");
    QCOMPARE(s.tax, "d");
    QCOMPARE(s.email, "e");
    QCOMPARE(s.ipnurl, "j");
    QCOMPARE(s.PaymentType, "k");
    QCOMPARE(s.NoPaymentType, "l");
    QCOMPARE(s.But_Name, "m");
    QCOMPARE(s.texts(), values);
    QCOMPARE(QLatin1String(ButtonSettings::textFieldNames()[7]), QLatin1String("transaction"));

    // A short list clears the eleven fields it does not reach; "c" to "m" from the call above must
    // not survive.
    s.setTexts({"x", "y"});
    QCOMPARE(s.texts(), QStringList({"x", "y", "", "", "", "", "", "", "", "", "", "", ""}));
}

QTEST_GUILESS_MAIN(TestCodes)
#include "tst_codes.moc"
