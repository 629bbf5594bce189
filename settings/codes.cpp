/*
 * Translates the names shown for currencies and metals into codes, using two fixed tables and one
 * shared search. The tables are built on first use and live until the program ends, so the
 * returned references stay valid.
 */
#include "settings/codes.h"

namespace tollendar {

const std::array<CodeEntry, 23> &currencyTable()
{
    // The order of rows is the order shown to the user, not a sort by code that the search relies
    // on. Changing a name here also changes which text currencyCode recognizes.
    static const std::array<CodeEntry, 23> table = {{
        {"US Dollars", "1"},
        {"Canadian Dollar (CAD)", "2"},
        {"French Franc (FRF)", "33"},
        {"Swiss Francs (CHF)", "41"},
        {"Gt. Britain Pound (GBP)", "44"},
        {"Deutschemark (DEM)", "49"},
        {"Australian Dollar (AUD)", "61"},
        {"Japanese Yen (JPY)", "81"},
        {"Euro (EUR)", "85"},
        {"Belgian Franc (BEF)", "86"},
        {"Austrian Schilling (ATS)", "87"},
        {"Greek Drachma (GRD)", "88"},
        {"Spanish Peseta (ESP)", "89"},
        {"Irish Pound (IEP)", "90"},
        {"Italian Lira (ITL)", "91"},
        {"Luxembourg Franc (LUF)", "92"},
        {"Dutch Guilder (NLG)", "93"},
        {"Portuguese Escudo (PTE)", "94"},
        {"Finnish Markka (FIM)", "95"},
        {"Estonian Kroon (EEK)", "96"},
        {"Lithuanian Litas (LTL)", "97"},
        {"Gram (g)", "8888"},
        {"Troy Ounce (oz)", "9999"},
    }};
    return table;
}

const std::array<CodeEntry, 5> &metalTable()
{
    static const std::array<CodeEntry, 5> table = {{
        {"Buyer's Choice", "0"},
        {"Gold", "1"},
        {"Silver", "2"},
        {"Platinum", "3"},
        {"Palladium", "4"},
    }};
    return table;
}

namespace {

// A template because the tables differ in length. The first equal name wins: "Euro (EUR)" gives
// "85", while "euro (EUR)" matches nothing and gives "1", the code of US Dollars.
template <std::size_t N>
QString lookup(const std::array<CodeEntry, N> &table, const QString &name)
{
    for (const CodeEntry &entry : table) {
        if (name == QLatin1String(entry.name))
            return QString::fromLatin1(entry.code);
    }
    // Unknown text, for either box, gives "1" (for metals that is Gold, not Buyer's Choice).
    return QStringLiteral("1");
}

} // namespace

QString currencyCode(const QString &name) { return lookup(currencyTable(), name); }
// An empty name matches no row either and so gives "1".
QString metalCode(const QString &name) { return lookup(metalTable(), name); }

} // namespace tollendar
