/*
 * Converts between the settings record and a nine-line text file. One table of member pointer
 * pairs gives the order of the first eight lines to the writer, the reader and the step that fills
 * the record, so the three cannot disagree. Reading fills a separate set of values; the record
 * changes only when that set is applied.
 */
#include "files/defaultsfile.h"

#include "files/textfile.h"

namespace tollendar {

namespace {

constexpr int DefaultsLineCount = 9;

} // namespace

const std::array<DefaultsField, 8> &defaultsFields()
{
    static const std::array<DefaultsField, 8> fields = {{
        {&ButtonSettings::productname, &DefaultsValues::productname},
        {&ButtonSettings::email, &DefaultsValues::email},
        {&ButtonSettings::returnurl, &DefaultsValues::returnurl},
        {&ButtonSettings::PaymentType, &DefaultsValues::PaymentType},
        {&ButtonSettings::cancelurl, &DefaultsValues::cancelurl},
        {&ButtonSettings::NoPaymentType, &DefaultsValues::NoPaymentType},
        {&ButtonSettings::ipnurl, &DefaultsValues::ipnurl},
        {&ButtonSettings::But_Name, &DefaultsValues::But_Name},
    }};
    return fields;
}

void writeDefaultsFile(const QString &path, const ButtonSettings &settings)
{
    QStringList lines;
    for (const DefaultsField &field : defaultsFields())
        lines << settings.*field.setting;
    lines << (settings.javascript ? QStringLiteral("Yes") : QStringLiteral("No"));
    writeTextLines(path, lines);
}

DefaultsValues readDefaultsFile(const QString &path)
{
    // A shorter file is padded with empty texts, so each index used below exists.
    const QStringList lines = readTextLines(path, DefaultsLineCount);
    DefaultsValues values;
    for (qsizetype i = 0; i < qsizetype(defaultsFields().size()); ++i)
        values.*defaultsFields()[i].value = lines[i];
    // Exactly "Yes": no other case, nothing before or after it.
    values.tickJavascript = lines[DefaultsLineCount - 1] == QLatin1String("Yes");
    return values;
}

void applyDefaults(ButtonSettings &settings, const DefaultsValues &values)
{
    // Empty values are copied too, so a short file clears the fields it lacks.
    for (const DefaultsField &field : defaultsFields())
        settings.*field.setting = values.*field.value;
    if (values.tickJavascript)
        settings.javascript = true; // reading the defaults never unticks it
}

} // namespace tollendar
