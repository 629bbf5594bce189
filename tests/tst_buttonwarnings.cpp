// The values of a button file that the payment service cannot take: codes
// outside the currency and metal tables, methods other than POST, GET and
// LINK, addresses that are not http:// or https:// and a host. The tables
// are written out here as the payment service numbers them.

#include "files/buttonwarnings.h"

#include <QTest>

using namespace tollendar;

namespace {

// A button the service takes as it is.
ButtonSettings accepted()
{
    ButtonSettings s;
    s.setTexts({"Gold Shop", "12.50", "1", "0", "1234567", "https://shop.example/thanks", "http://shop.example/cancel",
                "Item", "Memo", "https://shop.example:8443/ipn?x=1", "POST", "LINK", "button.jpg"});
    return s;
}

} // namespace

class TestButtonWarnings : public QObject {
    Q_OBJECT
private slots:
    void everyCodeOfTheTables();
    void oneValue_data();
    void oneValue();
    void severalInLineOrder();
};

// Every code of the two tables, and nothing more, is taken.
void TestButtonWarnings::everyCodeOfTheTables()
{
    const QStringList currencies{"1", "2", "33", "41", "44", "49", "61", "81", "85", "86", "87", "88",
                                 "89", "90", "91", "92", "93", "94", "95", "96", "97", "8888", "9999"};
    const QStringList metals{"0", "1", "2", "3", "4"};
    // Runs through the gaps between the codes and one step past the highest, 9999, so that a range
    // check in place of the table would fail.
    for (int code = 0; code <= 10000; ++code) {
        ButtonSettings s = accepted();
        s.quantity = s.tax = QString::number(code);
        const QStringList problems = paymentServiceProblems(s);
        const bool currency = currencies.contains(s.quantity), metal = metals.contains(s.tax);
        // Each table adds at most one problem: code 1 is in both and gives 0, code 33 is a
        // currency only and gives 1, code 5 is in neither and gives 2.
        QCOMPARE(problems.size(), int(!currency) + int(!metal));
        // With two problems the currency comes first and the metal last, following the line order.
        // With one, first() and last() are the same entry.
        if (!currency)
            QCOMPARE(problems.first(), QStringLiteral("line 3: \"%1\" is not a currency code").arg(code));
        if (!metal)
            QCOMPARE(problems.last(), QStringLiteral("line 4: \"%1\" is not a metal code").arg(code));
    }
}

// Each row replaces one line of the accepted record and gives the full message expected, so a
// change of wording in the messages has to be made here too.
void TestButtonWarnings::oneValue_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("problem"); // empty: taken

    const QString noCurrency = QStringLiteral("line 3: \"%1\" is not a currency code");
    // A name written exactly as in the table is reported together with the code to use. In another
    // case it is not recognised as a name and gets the general message.
    QTest::newRow("currency: a name gets its code") << 3 << "Euro (EUR)" << "line 3: \"Euro (EUR)\" is a currency name, not its code (85)";
    QTest::newRow("currency: the first name") << 3 << "US Dollars" << "line 3: \"US Dollars\" is a currency name, not its code (1)";
    QTest::newRow("currency: the last name") << 3 << "Troy Ounce (oz)" << "line 3: \"Troy Ounce (oz)\" is a currency name, not its code (9999)";
    QTest::newRow("currency: a name in another case") << 3 << "euro (eur)" << noCurrency.arg("euro (eur)");
    // Codes are compared as text, not as numbers: "85 " and "085" are refused although both could
    // be read as 85.
    QTest::newRow("currency: a code with a blank") << 3 << "85 " << noCurrency.arg("85 ");
    QTest::newRow("currency: a code with a leading zero") << 3 << "085" << noCurrency.arg("085");
    // An empty value is no problem, because the button leaves out the variable of an empty field.
    QTest::newRow("currency: empty, not sent") << 3 << "" << "";
    QTest::newRow("metal: a name gets its code") << 4 << "Gold" << "line 4: \"Gold\" is a metal name, not its code (1)";
    QTest::newRow("metal: Buyer's Choice") << 4 << "Buyer's Choice" << "line 4: \"Buyer's Choice\" is a metal name, not its code (0)";
    QTest::newRow("metal: Palladium") << 4 << "4" << "";
    QTest::newRow("metal: beyond the table") << 4 << "5" << "line 4: \"5\" is not a metal code";
    QTest::newRow("metal: empty") << 4 << "" << "";

    // The first arg() fills in the line number. The value and the kind then go in with one
    // two-argument call, so a percent sign in the value could not be taken for a place marker.
    const QString notMethod = QStringLiteral("line %1: \"%2\" is not a %3 (POST, GET or LINK)");
    QTest::newRow("return method GET") << 11 << "GET" << "";
    QTest::newRow("return method LINK") << 11 << "LINK" << "";
    QTest::newRow("return method PUT") << 11 << "PUT" << notMethod.arg(11).arg("PUT", "return method");
    QTest::newRow("return method in lower case") << 11 << "post" << notMethod.arg(11).arg("post", "return method");
    // Methods must match exactly too: neither lower case nor a trailing blank is forgiven.
    QTest::newRow("cancel method with a blank") << 12 << "POST " << notMethod.arg(12).arg("POST ", "cancel method");
    QTest::newRow("cancel method empty") << 12 << "" << "";

    const QString notAddress = QStringLiteral("line %1: \"%2\" is not a %3 (http:// or https:// and a host)");
    QTest::newRow("return address: not a URL") << 6 << "not a url" << notAddress.arg(6).arg("not a url", "return address");
    QTest::newRow("return address: no scheme") << 6 << "shop.example/thanks" << notAddress.arg(6).arg("shop.example/thanks", "return address");
    QTest::newRow("return address: ftp") << 6 << "ftp://shop.example/" << notAddress.arg(6).arg("ftp://shop.example/", "return address");
    // Three slashes leave the host empty, and a single slash, as in the next row, makes the name
    // part of the path. Both have a good scheme and still fail for want of a host.
    QTest::newRow("return address: no host") << 6 << "https:///thanks" << notAddress.arg(6).arg("https:///thanks", "return address");
    QTest::newRow("return address: one slash") << 6 << "http:/shop.example" << notAddress.arg(6).arg("http:/shop.example", "return address");
    QTest::newRow("return address: a blank before") << 6 << " https://shop.example/" << notAddress.arg(6).arg(" https://shop.example/", "return address");
    QTest::newRow("return address: a blank inside") << 6 << "https://shop example/" << notAddress.arg(6).arg("https://shop example/", "return address");
    QTest::newRow("return address: a host alone") << 6 << "https://shop.example" << "";
    // URL schemes do not depend on case, unlike the methods above.
    QTest::newRow("return address: the scheme in capitals") << 6 << "HTTPS://shop.example/" << "";
    QTest::newRow("return address: an address of numbers") << 6 << "http://192.0.2.7/ok" << "";
    QTest::newRow("cancel address: javascript") << 7 << "javascript:alert(1)" << notAddress.arg(7).arg("javascript:alert(1)", "cancel address");
    QTest::newRow("cancel address: empty") << 7 << "" << "";
    QTest::newRow("status address: mailto") << 10 << "mailto:shop@example.com" << notAddress.arg(10).arg("mailto:shop@example.com", "status address");
}

void TestButtonWarnings::oneValue()
{
    QFETCH(int, line);
    QFETCH(QString, value);
    QFETCH(QString, problem);
    // Makes sure the starting record has no problem of its own, so whatever is reported below
    // comes from the one changed value.
    QVERIFY(paymentServiceProblems(accepted()).isEmpty());
    ButtonSettings s = accepted();
    s.*ButtonSettings::textFields()[std::size_t(line - 1)] = value;
    // Comparing the whole list also catches a second, unexpected message for the same value.
    QCOMPARE(paymentServiceProblems(s), problem.isEmpty() ? QStringList() : QStringList{problem});
}

void TestButtonWarnings::severalInLineOrder()
{
    ButtonSettings s = accepted();
    s.setTexts({"Shop", "1", "Euro (EUR)", "Gold", "1", "not a url", "", "", "", "", "PUT", "", ""});
    const QStringList problems = paymentServiceProblems(s);
    // QCOMPARE leaves the function when it fails, so the indices 0 to 3 below are within the list.
    QCOMPARE(problems.size(), 4);
    QVERIFY(problems[0].startsWith(QLatin1String("line 3: ")));
    QVERIFY(problems[1].startsWith(QLatin1String("line 4: ")));
    QVERIFY(problems[2].startsWith(QLatin1String("line 6: ")));
    QVERIFY(problems[3].startsWith(QLatin1String("line 11: ")));
}

QTEST_GUILESS_MAIN(TestButtonWarnings)
#include "tst_buttonwarnings.moc"
