// Reads an HTML page with libxml2's HTML parser as a browser would: the
// charset the page declares decides how its bytes are read. Keeps every
// error and warning the parser reports, and the texts of the table cells.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

struct ParsedHtml {
    bool parsed = false;
    QStringList problems;   // the parser's errors and warnings
    QStringList cells;      // the text of every td, in document order
    int scriptElements = 0; // script elements the page would run

    bool HasCell(const QString& text) const { return cells.contains(text); }
};

inline void CollectHtmlProblem(void* context, xmlErrorPtr error)
{
    auto* problems = static_cast<QStringList*>(context);
    if (error && error->level >= XML_ERR_WARNING)
        problems->append(QStringLiteral("line %1: %2").arg(error->line).arg(QString::fromUtf8(error->message).trimmed()));
}

inline ParsedHtml ParseHtml(const QByteArray& page)
{
    ParsedHtml result;
    xmlSetStructuredErrorFunc(&result.problems, CollectHtmlProblem);
    htmlDocPtr doc = htmlReadMemory(page.constData(), static_cast<int>(page.size()), "report.htm", nullptr, HTML_PARSE_NONET);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!doc)
        return result;
    result.parsed = true;
    xmlXPathContextPtr context = xmlXPathNewContext(doc);
    xmlXPathObjectPtr tds = xmlXPathEvalExpression(BAD_CAST "//td", context);
    for (int i = 0; tds && tds->nodesetval && i < tds->nodesetval->nodeNr; ++i) {
        xmlChar* text = xmlNodeGetContent(tds->nodesetval->nodeTab[i]);
        result.cells << QString::fromUtf8(reinterpret_cast<const char*>(text));
        xmlFree(text);
    }
    xmlXPathFreeObject(tds);
    xmlXPathObjectPtr scripts = xmlXPathEvalExpression(BAD_CAST "//script", context);
    result.scriptElements = scripts && scripts->nodesetval ? scripts->nodesetval->nodeNr : 0;
    xmlXPathFreeObject(scripts);
    xmlXPathFreeContext(context);
    xmlFreeDoc(doc);
    return result;
}
