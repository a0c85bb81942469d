/*
 * Finds «Name» fields in paragraphs and replaces them with record values. mergeContainer walks a
 * container, merging each paragraph through mergeParagraph and recursing into other elements.
 * mergeParagraph joins the paragraph's text nodes, replaces each field the Record knows and drops
 * lines that a field left empty. Only after that does it turn the line breaks, tabs and repeated
 * spaces of the values, carried as marker characters, into ODF elements. Frames and other objects
 * inside a paragraph are merged as containers of their own, and countFields and collectFieldNames
 * share the same field search.
 */
#include "core/foundations/TextHelpers.h"
#include "core/letters/ComputedFields.h"
#include "core/letters/OdtMergeParts.h"

#include <algorithm>
#include <utility>

namespace OdtMerge::Internal {

namespace {

constexpr QChar kOpen = QChar(0x00AB);
constexpr QChar kClose = QChar(0x00BB);
// Stand for a line break, a tab and a repeated space inside a value until the text nodes
// are split at them.
constexpr QChar kBreak = QChar(0x2028);
constexpr QChar kTab = QChar(0xE001);
constexpr QChar kSpace = QChar(0xE002);
// Text between guillemets longer than this is treated as ordinary quoted text, not as a field
// name.
constexpr int kMaxFieldName = 64;

struct FieldMatch {
    qsizetype start;
    qsizetype end; // past the closing guillemet
    QString name;
};

// Every «Name» in a text, without nesting and with a name of sensible length.
std::vector<FieldMatch> findFields(const QString& text) {
    std::vector<FieldMatch> matches;
    qsizetype from = 0;
    // A « followed by another « before the next » starts over at the later one: in "«a«b»" the
    // search moves from 0 to 2 and finds b. Without a closing » the rest of the text holds no
    // field.
    while ((from = text.indexOf(kOpen, from)) >= 0) {
        const qsizetype close = text.indexOf(kClose, from + 1);
        if (close < 0)
            break;
        const qsizetype reopened = text.indexOf(kOpen, from + 1);
        if (reopened >= 0 && reopened < close) {
            from = reopened;
            continue;
        }
        const QString name = text.mid(from + 1, close - from - 1);
        // The length limit applies before trimming, and the stored name is trimmed, so "« Name »"
        // matches Name; an empty or blank name is no field.
        if (!Trim(name).isEmpty() && name.size() <= kMaxFieldName)
            matches.push_back({from, close + 1, Trim(name)});
        from = close + 1;
    }
    return matches;
}

// Only text directly in the node or inside inline elements counts, in document order. Text in
// frames, notes and other non-inline children belongs to paragraphs of their own.
void collectTexts(XmlNode& node, std::vector<XmlNode*>& texts) {
    for (XmlNode& child : node.children) {
        if (child.isText())
            texts.push_back(&child);
        else if (isInline(child))
            collectTexts(child, texts);
    }
}

} // namespace

QString flatText(XmlNode& paragraph) {
    std::vector<XmlNode*> texts;
    collectTexts(paragraph, texts);
    QString text;
    for (const XmlNode* t : texts)
        text += t->text;
    return text;
}

// Frames, tables, office elements and notes count as objects at any depth; a paragraph holding one
// is kept even when its text is blank.
bool holdsObject(const XmlNode& node) {
    for (const XmlNode& child : node.children) {
        if (child.isText())
            continue;
        if (child.name.startsWith(u"draw:") || child.name.startsWith(u"table:") ||
            child.name.startsWith(u"office:") || child.is(u"text:note") || holdsObject(child))
            return true;
    }
    return false;
}

int countFields(std::span<XmlNode> nodes) {
    int count = 0;
    for (XmlNode& node : nodes) {
        if (node.isText())
            continue;
        // A paragraph's own fields come from its joined text. The recursion below then reaches
        // paragraphs nested in its other children, such as those in frames.
        if (isParagraph(node))
            count += static_cast<int>(findFields(flatText(node)).size());
        count += countFields(node.children);
    }
    return count;
}

void collectFieldNames(std::span<XmlNode> nodes, QStringList& names) {
    for (XmlNode& node : nodes) {
        if (node.isText())
            continue;
        if (isParagraph(node))
            for (const FieldMatch& m : findFields(flatText(node)))
                if (!names.contains(m.name, Qt::CaseInsensitive))
                    names.append(m.name);
        collectFieldNames(node.children, names);
    }
}

std::optional<QString> Record::valueOf(const QString& upperName) const {
    // A field in the record's index yields its value, or an empty string when the record carries
    // no values.
    if (const auto field = index.constFind(upperName); field != index.constEnd())
        return values ? values->value(field.value()) : QString();
    // Otherwise ComputedFields may derive a value from other fields through this lookup; nullopt
    // means the name is unknown, and mergeParagraph then leaves the field text as written.
    auto computed = ComputedFields::value(upperName, [&](const QString& name) {
        const auto field = index.constFind(name);
        return field != index.constEnd() && values ? values->value(field.value()) : QString();
    });
    // A computed field on a record without values is still known but comes out empty, like a plain
    // field.
    if (computed && !values)
        computed->clear();
    return computed;
}

FieldIndex indexFields(const QStringList& names) {
    FieldIndex index;
    // Keys are ASCII upper case, and the first column wins: with names "Name" and "NAME" the key
    // NAME maps to 0.
    for (int i = 0; i < names.size(); ++i)
        if (!index.contains(AsciiUpper(names[i])))
            index.insert(AsciiUpper(names[i]), i);
    return index;
}

namespace {

// In OpenDocument text a line break, a tab and every space after the first of a run are
// elements; a value carries them as markers until its text nodes are split.
QString valueText(const QString& value) {
    QString text;
    text.reserve(value.size());
    // Example: "a  b" becomes 'a', ' ', a space marker, 'b'; the first space of a run stays plain,
    // as in ODF text. "\r\n", "\r" and "\n" each give one break marker.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n')
                ++i;
            text += kBreak;
        } else if (c == u'\t') {
            text += kTab;
        } else if (c == u' ' && i > 0 && value[i - 1] == u' ') {
            text += kSpace;
        } else {
            text += c;
        }
    }
    return text;
}

bool isMarker(QChar c) {
    return c == kBreak || c == kTab || c == kSpace;
}

bool hasMarker(const QString& text) {
    return std::any_of(text.begin(), text.end(), isMarker);
}

// Splits text nodes holding markers into text, line breaks, tabs and spaces.
void expandMarkers(XmlNode& node) {
    // Nothing is rebuilt unless a text child holds a marker or an inline child might hold one.
    bool any = false;
    for (const XmlNode& child : node.children)
        if ((child.isText() && hasMarker(child.text)) || isInline(child))
            any = true;
    if (!any)
        return;
    std::vector<XmlNode> children;
    for (XmlNode& child : node.children) {
        if (!child.isText() || !hasMarker(child.text)) {
            if (isInline(child))
                expandMarkers(child);
            children.push_back(std::move(child));
            continue;
        }
        const QString& text = child.text;
        QString plain;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!isMarker(text[i])) {
                plain += text[i];
                continue;
            }
            if (!plain.isEmpty())
                children.push_back(XmlNode::textNode(std::exchange(plain, QString())));
            if (text[i] == kBreak) {
                children.push_back(XmlNode::element(QStringLiteral("text:line-break")));
            } else if (text[i] == kTab) {
                children.push_back(XmlNode::element(QStringLiteral("text:tab")));
            } else {
                // Consecutive space markers merge into one text:s, with text:c set when the run is
                // longer than 1. "a   b" thus ends as the text "a ", then <text:s text:c="2"/>,
                // then "b".
                int run = 1;
                while (i + 1 < text.size() && text[i + 1] == kSpace) {
                    ++run;
                    ++i;
                }
                XmlNode spaces = XmlNode::element(QStringLiteral("text:s"));
                if (run > 1)
                    spaces.setAttribute(QStringLiteral("text:c"), QString::number(run));
                children.push_back(std::move(spaces));
            }
        }
        if (!plain.isEmpty())
            children.push_back(XmlNode::textNode(plain));
    }
    node.children = std::move(children);
}

// The lines of a paragraph written with line breaks: ranges of its children between them.
std::vector<std::pair<size_t, size_t>> lineRanges(const XmlNode& paragraph) {
    // Example: the children text, line-break, text give the ranges {0,1} and {2,3}. A paragraph
    // without breaks, even an empty one, gives the single range {0, size}.
    std::vector<std::pair<size_t, size_t>> ranges;
    size_t from = 0;
    for (size_t i = 0; i < paragraph.children.size(); ++i)
        if (paragraph.children[i].is(u"text:line-break")) {
            ranges.push_back({from, i});
            from = i + 1;
        }
    ranges.push_back({from, paragraph.children.size()});
    return ranges;
}

QString rangeText(XmlNode& paragraph, std::pair<size_t, size_t> range) {
    QString text;
    for (size_t i = range.first; i < range.second; ++i) {
        XmlNode& child = paragraph.children[i];
        if (child.isText())
            text += child.text;
        else if (isInline(child))
            text += flatText(child);
    }
    return text;
}

bool rangeHoldsObject(const XmlNode& paragraph, std::pair<size_t, size_t> range) {
    // The range's children are copied into a temporary node so that holdsObject can inspect them
    // together.
    XmlNode part;
    for (size_t i = range.first; i < range.second; ++i)
        part.children.push_back(paragraph.children[i]);
    return holdsObject(part);
}

// Drops the lines that held fields and are empty now, each with one of its line breaks.
void dropEmptyLines(XmlNode& paragraph, const std::vector<bool>& hadField) {
    // The flags were taken before replacement, so a different line count means they no longer fit
    // and nothing is dropped. A paragraph of one line is left for mergeContainer to drop as a
    // whole.
    const auto ranges = lineRanges(paragraph);
    if (ranges.size() < 2 || ranges.size() != hadField.size())
        return;
    std::vector<bool> drop(paragraph.children.size(), false);
    size_t kept = 0;
    for (size_t k = 0; k < ranges.size(); ++k) {
        if (!hadField[k] || !Trim(rangeText(paragraph, ranges[k])).isEmpty() ||
            rangeHoldsObject(paragraph, ranges[k])) {
            ++kept;
            continue;
        }
        // Example: the lines "«Firma»" and "«Name»" with Firma empty give the ranges {0,1} and
        // {2,3}. Child 0 and the break at 1 are dropped, leaving the name line.
        for (size_t i = ranges[k].first; i < ranges[k].second; ++i)
            drop[i] = true;
        // The break after the line, or before it for the last line.
        if (k + 1 < ranges.size())
            drop[ranges[k].second] = true;
        else if (ranges[k].first > 0)
            drop[ranges[k].first - 1] = true;
    }
    if (kept == 0)
        return; // the paragraph as a whole goes
    std::vector<XmlNode> children;
    for (size_t i = 0; i < paragraph.children.size(); ++i)
        if (!drop[i])
            children.push_back(std::move(paragraph.children[i]));
    paragraph.children = std::move(children);
}

// Replaces the fields of one paragraph; true when it held a known field.
bool mergeParagraph(XmlNode& paragraph, const Record& record) {
    std::vector<XmlNode*> texts;
    collectTexts(paragraph, texts);
    std::vector<qsizetype> starts;
    QString flat;
    for (const XmlNode* t : texts) {
        // starts[i] is where text node i begins in flat, so any position in flat maps back to its
        // node.
        starts.push_back(flat.size());
        flat += t->text;
    }
    const std::vector<FieldMatch> matches = findFields(flat);
    // Taken before any replacement, because afterwards the field text is gone.
    std::vector<bool> lineHadField;
    for (const auto& range : lineRanges(paragraph))
        lineHadField.push_back(!findFields(rangeText(paragraph, range)).empty());
    bool replaced = false;
    // upper_bound finds the last node starting at or before the position: with starts 0, 5, 5,
    // position 5 maps to node 2, skipping the empty node 1.
    const auto nodeAt = [&](qsizetype position) {
        const auto it = std::upper_bound(starts.begin(), starts.end(), position);
        return static_cast<size_t>(it - starts.begin()) - 1;
    };
    // Matches are replaced from last to first, so the node offsets of earlier matches stay valid
    // while the texts change length.
    for (auto m = matches.rbegin(); m != matches.rend(); ++m) {
        const std::optional<QString> found = record.valueOf(AsciiUpper(m->name));
        if (!found)
            continue;
        const QString value = valueText(*found);
        const size_t first = nodeAt(m->start);
        const size_t last = nodeAt(m->end - 1);
        XmlNode& head = *texts[first];
        const qsizetype offset = m->start - starts[first];
        // A field split across text nodes, for instance by formatting inside the name, leaves the
        // head's text before it plus the value. The nodes in between are cleared, and the tail
        // keeps only its text after the closing mark.
        if (first == last) {
            head.text.replace(offset, m->end - m->start, value);
        } else {
            head.text = head.text.left(offset) + value;
            for (size_t i = first + 1; i < last; ++i)
                texts[i]->text.clear();
            XmlNode& tail = *texts[last];
            tail.text = tail.text.mid(m->end - starts[last]);
        }
        replaced = true;
    }
    if (replaced) {
        // Lines are dropped while the values still hold markers, before any line-break elements
        // are created, so the lines still match the flags taken earlier.
        dropEmptyLines(paragraph, lineHadField);
        expandMarkers(paragraph);
    }
    // Frames and other objects inside the paragraph have paragraphs of their own.
    std::function<void(XmlNode&)> objects = [&](XmlNode& node) {
        for (XmlNode& child : node.children) {
            if (child.isText())
                continue;
            if (isInline(child))
                objects(child);
            else
                mergeContainer(child, record);
        }
    };
    objects(paragraph);
    // Fields replaced inside nested objects do not affect the result; only this paragraph's own
    // replacements count.
    return replaced;
}

} // namespace

void mergeContainer(XmlNode& node, const Record& record) {
    std::vector<XmlNode> kept;
    kept.reserve(node.children.size());
    const XmlNode* dropped = nullptr;
    XmlNode firstDropped;
    QString topSpacing; // of the first paragraph dropped in a row
    for (XmlNode& child : node.children) {
        if (!child.isText()) {
            // xml:id values must be unique within a document, and the content repeats once per
            // record.
            child.removeAttribute(QStringLiteral("xml:id"));
            // Soft page breaks mark where pages broke in the source layout, which the merged text
            // no longer follows.
            if (child.is(u"text:soft-page-break"))
                continue;
            if (isParagraph(child)) {
                // A paragraph is dropped only when it held a known field, is blank afterwards and
                // holds no object; a paragraph that was blank from the start stays.
                if (mergeParagraph(child, record) && Trim(flatText(child)).isEmpty() &&
                    !holdsObject(child)) {
                    // An empty copy of the first dropped paragraph, with its name and attributes,
                    // is kept in case the container is left without any element.
                    if (!dropped) {
                        firstDropped = XmlNode::element(child.name);
                        firstDropped.attributes = child.attributes;
                        dropped = &firstDropped;
                    }
                    // The top margin of the first paragraph dropped in a row passes to the next
                    // kept paragraph, so the gap above a block stays when its first lines vanish.
                    // give applies it only where it is larger than the paragraph's own.
                    if (record.spacing && topSpacing.isEmpty())
                        topSpacing = record.spacing->of(child);
                    continue;
                }
                if (!topSpacing.isEmpty())
                    record.spacing->give(child, std::exchange(topSpacing, QString()));
            } else {
                // Any other element between them ends the row, and a margin still carried is
                // discarded.
                topSpacing.clear();
                mergeContainer(child, record);
            }
        }
        kept.push_back(std::move(child));
    }
    // A table cell, a header or a footer keeps one paragraph, or word processors show it
    // broken.
    if (dropped &&
        (node.is(u"table:table-cell") || node.name.startsWith(u"style:header") ||
         node.name.startsWith(u"style:footer")) &&
        std::none_of(kept.begin(), kept.end(), [](const XmlNode& n) { return !n.isText(); }))
        kept.push_back(firstDropped);
    node.children = std::move(kept);
}

} // namespace OdtMerge::Internal
