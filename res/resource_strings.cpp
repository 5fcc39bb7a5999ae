/*
 * Serves fixed interface texts by ID from a compiled-in table, and FormatResString fills the
 * template that LoadResString finds, so an unknown ID comes out empty from both.
 */
#include "res/resource_strings.h"

#include "res/resource.h"

namespace {

struct StringEntry {
    int id;
    const char* text;  // UTF-8
};

constexpr StringEntry kStringTable[] = {
    {IDS_ABOUTBOX, "关于 velmor(&A)..."},
    {AFX_IDP_PARSE_INT, "请输入一个整数。"},
    {AFX_IDP_PARSE_INT_RANGE, "请输入一个 %1 至 %2 之间的整数。"},
    {AFX_IDP_PARSE_STRING_SIZE, "输入的字符请不要多于 %1 个。"},
};

}  // namespace

QString LoadResString(int id) {
    for (const StringEntry& e : kStringTable) {
        if (e.id == id) return QString::fromUtf8(e.text);
    }
    return QString();
}

// One pass over the template, so that text inside an argument is never taken for a placeholder.
QString FormatResString(int id, const QString& arg1, const QString& arg2) {
    const QString format = LoadResString(id);
    QString text;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // A "%" that ends the text or precedes another character is copied as it stands. With "1"
        // and "255", "%1 至 %2" becomes "1 至 255".
        if (format[i] == u'%' && i + 1 < format.size() && (format[i + 1] == u'1' || format[i + 1] == u'2')) {
            text += format[i + 1] == u'1' ? arg1 : arg2;
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}
