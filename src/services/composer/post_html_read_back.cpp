/*
 * Rebuilds a document's blocks in one pass, in their order. BlockSettler gathers the items of
 * neighbouring lists and writes them as one list once a different block, another kind of list or
 * the end of the column closes it. Every list item and note body gets a settler of its own, so an
 * open list inside cannot mix with one outside, and the note depth is handed down. Other blocks
 * are passed on as the same shared nodes.
 */
#include "services/composer/post_html_read_back.h"

namespace post_html_read_back {

namespace {

using Element = ComposerNormalizedRichTextElementNode;

const Element* asElement(const ComposerNormalizedNodePtr& node)
{
    return node && node->kind() == ComposerNormalizedRichTextNode::Kind::Element
               ? static_cast<const Element*>(node.get())
               : nullptr;
}

bool isList(const Element& element)
{
    return element.tagName() == u"ul" || element.tagName() == u"ol";
}

ComposerNormalizedNodePtr element(const QString& tag, Element::Attributes attributes,
                                  ComposerNormalizedNodeList children)
{
    return std::make_shared<Element>(tag, std::move(attributes), std::move(children));
}

ComposerNormalizedNodePtr nestedDetailsMarker()
{
    return element(QStringLiteral("p"), {},
                   {element(QStringLiteral("em"), {},
                            {std::make_shared<ComposerNormalizedRichTextTextNode>(
                                kNestedDetailsMarkerText.toString())})});
}

// The blocks of one column (the document, a list item, a note's body), settled. Recursive like
// the normalizer that built them, so as deep as the parser lets a post nest.
class BlockSettler {
public:
    explicit BlockSettler(int detailsDepth)
        : m_detailsDepth(detailsDepth)
    {}

    // Closes a list still open after the last block. The output is moved out, so a settler serves
    // for one column only.
    ComposerNormalizedNodeList settle(const ComposerNormalizedNodeList& blocks)
    {
        add(blocks);
        endList();
        return std::move(m_out);
    }

private:
    void add(const ComposerNormalizedNodeList& blocks)
    {
        for (const auto& block : blocks) {
            const Element* e = asElement(block);
            if (!e) {
                endList();
                m_out.append(block);
            } else if (e->tagName() == u"li") {
                // The children join this same column, so a list inside a loose item can continue
                // the list that is open.
                add(e->children());
            } else if (isList(*e)) {
                addList(*e);
            } else if (e->tagName() == u"details") {
                endList();
                m_out.append(settledDetails(*e));
            } else {
                endList();
                m_out.append(block);
            }
        }
    }

    void addList(const Element& list)
    {
        // Returns before the open list is touched: a ul, an empty ol and another ul still become
        // one ul.
        if (list.children().isEmpty()) {
            return;
        }
        // With the same tag the items are simply added: ul(a), ul(b), ol(c) gives ul(a, b), ol(c).
        if (m_listTag != list.tagName()) {
            endList();
            m_listTag = list.tagName();
        }
        for (const auto& item : list.children()) {
            const Element* li = asElement(item);
            // Items are built without their attributes, and a child that is no element is wrapped
            // in an item. The depth stays the same, as a list is not a note.
            m_items.append(element(QStringLiteral("li"), {},
                                   li ? BlockSettler(m_detailsDepth).settle(li->children())
                                      : ComposerNormalizedNodeList{item}));
        }
    }

    void endList()
    {
        if (m_listTag.isEmpty()) {
            return;
        }
        // Only this attribute is set, which is how a "start" disappears.
        m_out.append(element(m_listTag, {{QStringLiteral("data-vizu-node"), m_listTag}},
                             std::move(m_items)));
        // A moved-from list has no promised content, so it is cleared before the next list uses
        // it.
        m_items.clear();
        m_listTag.clear();
    }

    ComposerNormalizedNodePtr settledDetails(const Element& details) const
    {
        if (m_detailsDepth > 0) {
            return nestedDetailsMarker();
        }
        ComposerNormalizedNodeList summary;
        ComposerNormalizedNodeList body = details.children();
        // Only a leading summary is set aside; the rest is settled one level deeper, where a
        // further note becomes the marker.
        if (const Element* first = body.isEmpty() ? nullptr : asElement(body.front());
            first && first->tagName() == u"summary") {
            summary.append(body.takeFirst());
        }
        return element(details.tagName(), details.attributes(),
                       summary + BlockSettler(m_detailsDepth + 1).settle(body));
    }

    int m_detailsDepth;
    ComposerNormalizedNodeList m_out;
    // Empty while no list is open; m_items is then empty too.
    QString m_listTag;
    ComposerNormalizedNodeList m_items;
};

} // namespace

ComposerNormalizedRichTextDocument settle(const ComposerNormalizedRichTextDocument& document)
{
    return ComposerNormalizedRichTextDocument(BlockSettler(0).settle(document.nodes()));
}

} // namespace post_html_read_back
