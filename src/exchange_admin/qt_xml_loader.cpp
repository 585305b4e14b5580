/*
 * Reads an XML file into a tree of XmlElement whose texts are in code page 1252, within fixed
 * limits on size, element count, depth and text length. LoadXmlDocument reads the bytes, turns
 * away files of a recognised foreign kind and hands the rest to ParseXmlDocument, which builds the
 * tree with a stack of open elements. Failures come back as false plus a German message, also in
 * code page 1252. InstallXmlLoader registers the loading function for callers that go through the
 * hook.
 */
#include "exchange_admin/qt_xml_loader.h"

#include "exchange_admin/asv_data.h"
#include "exchange_admin/exchange_encoding.h"
#include "exchange_admin/foreign_file_kind.h"
#include "plandata/program_settings.h"
#include "platform/cp1252.h"
#include "platform/files.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <vector>

namespace korva::exchange {

namespace {

// Sets adjusted, when given, if the conversion had to alter the text; callers that omit it let
// such a change pass unrecorded.
std::string cp1252(const QString& text, bool* adjusted = nullptr)
{
    const QByteArray utf8 = text.toUtf8();
    return Utf8LineToCp1252(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), adjusted);
}

// A name that lost a character is listed once, so the reader can say which names changed.
void noteAdjusted(XmlElement& root, const std::string& text, std::int64_t line)
{
    // The first occurrence wins, so the line stored is where the text first appeared. The cap of
    // 1000 entries also bounds this linear search; later texts are dropped from the list, not from
    // the tree.
    for (const auto& [seen, at] : root.adjustedTexts)
        if (seen == text)
            return;
    if (root.adjustedTexts.size() < 1000)
        root.adjustedTexts.emplace_back(text, line);
}

std::string atLine(const QXmlStreamReader& reader)
{
    return " (Zeile " + std::to_string(reader.lineNumber()) + ")";
}

} // namespace

// The root is cleared first and filled while reading, so after a failure it may hold part of a
// tree; use it only when the result is true.
bool ParseXmlDocument(std::string_view bytes, XmlElement& root, std::string& error, const XmlLimits& limits)
{
    root = XmlElement{};
    if (bytes.size() > limits.maxBytes) {
        error = "Die XML-Datei ist zu gro\xDF.";
        return false;
    }
    // fromRawData does not copy: the bytes must stay alive and unchanged until the reader is done.
    QXmlStreamReader reader(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // Entities are never expanded: only the five built-in ones and character references are
    // resolved by the reader itself.
    reader.setNamespaceProcessing(false);
    // Holds the open elements from the root down to the innermost. Only the innermost gains
    // children, and its earlier children are already closed, so growing that list cannot move an
    // element the stack points to.
    std::vector<XmlElement*> stack;
    std::size_t elements = 0;
    bool haveRoot = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        switch (token) {
        case QXmlStreamReader::DTD:
            // A document type comes before the root element, so parsing stops before any entity it
            // declares could be used.
            error = "Die XML-Datei enth\xE4lt eine Dokumenttyp-Deklaration und wird nicht gelesen" + atLine(reader) + ".";
            return false;
        case QXmlStreamReader::EntityReference:
            error = "Die XML-Datei verweist auf die Entit\xE4t \"" + cp1252(reader.name().toString()) +
                    "\" und wird nicht gelesen" + atLine(reader) + ".";
            return false;
        case QXmlStreamReader::StartElement: {
            // The root counts too: with a limit of 5, the sixth start tag fails.
            if (++elements > limits.maxElements) {
                error = "Die XML-Datei hat zu viele Elemente" + atLine(reader) + ".";
                return false;
            }
            // Checked before the push, so with a maxDepth of 3 a third level is accepted and a
            // fourth refused.
            if (stack.size() >= limits.maxDepth) {
                error = "Die XML-Datei ist zu tief verschachtelt" + atLine(reader) + ".";
                return false;
            }
            XmlElement* e = nullptr;
            if (stack.empty()) {
                // The stack is empty again once the root closes, so only this flag tells a second
                // root from the first.
                if (haveRoot) {
                    error = "Die XML-Datei hat mehr als ein Dokumentelement" + atLine(reader) + ".";
                    return false;
                }
                haveRoot = true;
                e = &root;
            } else {
                stack.back()->children.emplace_back();
                e = &stack.back()->children.back();
            }
            e->name = cp1252(reader.name().toString());
            e->line = reader.lineNumber();
            for (const QXmlStreamAttribute& a : reader.attributes()) {
                bool adjusted = false;
                // Only the value is watched for lost characters; a change in an element or
                // attribute name is not listed.
                e->attributes.emplace_back(cp1252(a.qualifiedName().toString()), cp1252(a.value().toString(), &adjusted));
                if (adjusted)
                    noteAdjusted(root, e->attributes.back().second, e->line);
            }
            stack.push_back(e);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!stack.empty())
                stack.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Text outside the root is skipped. Inside, the pieces of one element are joined even
            // around its children, so <a>x<b/>y</a> gives a the text "xy". Whitespace is kept, and
            // the limit applies to each element's joined text, not to the document.
            if (!stack.empty()) {
                std::string& text = stack.back()->text;
                bool adjusted = false;
                const std::string piece = cp1252(reader.text().toString(), &adjusted);
                if (adjusted)
                    noteAdjusted(root, piece, reader.lineNumber());
                text += piece;
                if (text.size() > limits.maxTextBytes) {
                    error = "Ein Text der XML-Datei ist zu lang" + atLine(reader) + ".";
                    return false;
                }
            }
            break;
        default:
            break;
        }
    }
    // atEnd is also true after a parse error, so leaving the loop does not yet mean the document
    // was complete.
    if (reader.hasError()) {
        error = "Die XML-Datei ist fehlerhaft" + atLine(reader) + ": " + cp1252(reader.errorString());
        return false;
    }
    if (!haveRoot) {
        error = "Die XML-Datei hat kein Dokumentelement.";
        return false;
    }
    return true;
}

bool LoadXmlDocument(const std::string& path, XmlElement& root, std::string& error)
{
    const XmlLimits limits;
    std::string cause;
    // The size limit applies while reading, before the parser sees the data. If reading fails,
    // root is left untouched.
    auto data = platform::readWholeFile(path, limits.maxBytes, &cause);
    if (!data) {
        error = "Die Datei " + SettingsTextFromPath(path) + " kann nicht gelesen werden: " + cause;
        return false;
    }
    // A picture, a binary file or a web page with its HTML document type is named as such, not
    // as XML broken at its first byte; an XHTML page parses and its reader judges it.
    const std::string kind = ForeignFileKind(*data);
    if (!kind.empty() && (kind != kHtmlPageKind || LooksLikeHtmlWithDoctype(*data))) {
        error = "Die Datei " + SettingsTextFromPath(path) + " ist keine XML-Datei, sondern " + kind + ".";
        return false;
    }
    // The parser's messages do not know the file, so the path is put in front here. The data
    // outlives the call, as the uncopied bytes require.
    if (!ParseXmlDocument(*data, root, error, limits)) {
        error = SettingsTextFromPath(path) + ": " + error;
        return false;
    }
    return true;
}

// Nothing here registers the loader by itself; this must run before XML is loaded through the
// hook.
void InstallXmlLoader() { SetXmlLoader(&LoadXmlDocument); }

} // namespace korva::exchange
