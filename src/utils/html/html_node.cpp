/*
 * Implements an HTML tree in which a parent owns its children through unique pointers and a child
 * points back to its parent with a plain pointer. Nodes come from the factories detached, enter a
 * tree through insertion or replacement, and leave it as owning pointers with the parent link
 * cleared. The two directions must always change together, since lookup by child and teardown rely
 * on the back links. Attribute access goes through one index lookup, and the searches visit
 * descendants and hand out plain pointers that own nothing and end with their node.
 */
#include "utils/html/html_node.h"

#include "utils/html/html_chars.h"
#include "utils/html/html_selector.h"
#include "utils/html/html_serializer.h"

#include <algorithm>

// Elements and doctypes use the name, text and comments the data; the factories leave the other
// one empty.
HtmlNode::HtmlNode(Kind kind, QString name, QString data)
    : m_kind(kind)
    , m_name(std::move(name))
    , m_data(std::move(data))
{}

// Tears the subtree down leaf by leaf along the parent links, so deep trees
// can't exhaust the call stack and nothing needs allocating.
HtmlNode::~HtmlNode()
{
    // For a root holding A, which holds B, the walk goes down to B, returns to A and pops B, then
    // returns to the root and pops A. A popped node has no children left, so its own destructor
    // returns at once and calls nest only one level deep.
    HtmlNode* node = this;
    while (true) {
        if (!node->m_children.empty()) {
            node = node->m_children.back().get();
            continue;
        }
        if (node == this) {
            return;
        }
        // Step up before popping: pop_back destroys the node that the walk was standing on.
        node = node->m_parent;
        node->m_children.pop_back();
    }
}

std::unique_ptr<HtmlNode> HtmlNode::createDocument()
{
    return std::unique_ptr<HtmlNode>(new HtmlNode(Kind::Document, {}, {}));
}

std::unique_ptr<HtmlNode> HtmlNode::createDoctype(const QString& name)
{
    return std::unique_ptr<HtmlNode>(new HtmlNode(Kind::Doctype, name, {}));
}

std::unique_ptr<HtmlNode> HtmlNode::createElement(const QString& tagName)
{
    // The name is lowered here, while a doctype keeps its name as given.
    return std::unique_ptr<HtmlNode>(
        new HtmlNode(Kind::Element, HtmlChars::asciiLower(tagName), {}));
}

std::unique_ptr<HtmlNode> HtmlNode::createText(const QString& text)
{
    return std::unique_ptr<HtmlNode>(new HtmlNode(Kind::Text, {}, text));
}

std::unique_ptr<HtmlNode> HtmlNode::createComment(const QString& text)
{
    return std::unique_ptr<HtmlNode>(new HtmlNode(Kind::Comment, {}, text));
}

bool HtmlNode::isElement(QStringView tagName) const
{
    return m_kind == Kind::Element && HtmlChars::equalsIgnoringAsciiCase(m_name, tagName);
}

qsizetype HtmlNode::attributeIndex(QStringView name) const
{
    // Linear scan in which the first match wins. The other attribute methods build on this index,
    // so they share its case rule.
    for (qsizetype i = 0; i < m_attributes.size(); ++i) {
        if (HtmlChars::equalsIgnoringAsciiCase(m_attributes[i].name, name)) {
            return i;
        }
    }
    return -1;
}

bool HtmlNode::hasAttribute(QStringView name) const
{
    return attributeIndex(name) >= 0;
}

QString HtmlNode::attribute(QStringView name) const
{
    const qsizetype index = attributeIndex(name);
    // A missing attribute gives a null string, which compares equal to an empty value;
    // hasAttribute tells the two apart.
    return index >= 0 ? m_attributes[index].value : QString();
}

void HtmlNode::setAttribute(const QString& name, const QString& value)
{
    const qsizetype index = attributeIndex(name);
    if (index >= 0) {
        // An existing attribute keeps its position and stored name; only the value changes. This
        // keeps names unique under the case-insensitive lookup.
        m_attributes[index].value = value;
    } else {
        m_attributes.append({HtmlChars::asciiLower(name), value});
    }
}

bool HtmlNode::removeAttribute(QStringView name)
{
    const qsizetype index = attributeIndex(name);
    if (index < 0) {
        return false;
    }
    m_attributes.removeAt(index);
    return true;
}

QStringList HtmlNode::classes() const
{
    QStringList result;
    const QString list = attribute(u"class");
    qsizetype i = 0;
    while (i < list.size()) {
        while (i < list.size() && HtmlChars::isSpace(list[i])) {
            ++i;
        }
        const qsizetype start = i;
        while (i < list.size() && !HtmlChars::isSpace(list[i])) {
            ++i;
        }
        // Trailing white space leaves an empty last run. With " a  b " the loop appends "a" and
        // "b", then reaches the end with start and i both 6 and adds nothing. Repeated classes are
        // kept, in source order.
        if (i > start) {
            result.append(list.sliced(start, i - start));
        }
    }
    return result;
}

bool HtmlNode::hasClass(QStringView className) const
{
    // Checks the value in place, without building the list that classes() returns.
    const qsizetype index = attributeIndex(u"class");
    return index >= 0 && HtmlChars::containsToken(m_attributes[index].value, className);
}

HtmlNode* HtmlNode::childAt(qsizetype index) const
{
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    return m_children[std::size_t(index)].get();
}

qsizetype HtmlNode::indexOf(const HtmlNode* child) const
{
    // The parent link rules out null and nodes from elsewhere before the linear scan.
    if (child == nullptr || child->m_parent != this) {
        return -1;
    }
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].get() == child) {
            return qsizetype(i);
        }
    }
    return -1;
}

// Sets only the back link; the caller must also store the child in m_children. The child has to be
// detached first, or two parents would claim it. The asserts check this in debug builds only.
void HtmlNode::adopt(HtmlNode* child)
{
    Q_ASSERT(child != nullptr && child->m_parent == nullptr);
    Q_ASSERT(child != this && (m_kind == Kind::Document || m_kind == Kind::Element));
    child->m_parent = this;
}

HtmlNode* HtmlNode::appendChild(std::unique_ptr<HtmlNode> child)
{
    return insertChild(childCount(), std::move(child));
}

HtmlNode* HtmlNode::insertChild(qsizetype index, std::unique_ptr<HtmlNode> child)
{
    if (!child) {
        return nullptr;
    }
    adopt(child.get());
    // Out-of-range positions are moved to the nearest end: with two children, 9 appends and -1
    // inserts at the front.
    index = std::clamp<qsizetype>(index, 0, childCount());
    // Taken before the move below, which empties the unique pointer.
    HtmlNode* raw = child.get();
    if (m_children.capacity() == 0) {
        m_children.reserve(4);
    }
    m_children.insert(m_children.begin() + index, std::move(child));
    return raw;
}

std::unique_ptr<HtmlNode> HtmlNode::takeChild(qsizetype index)
{
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    std::unique_ptr<HtmlNode> child = std::move(m_children[std::size_t(index)]);
    m_children.erase(m_children.begin() + index);
    // The caller now owns a detached root that can be inserted again.
    child->m_parent = nullptr;
    return child;
}

std::unique_ptr<HtmlNode> HtmlNode::removeChild(const HtmlNode* child)
{
    // A node that is not a child gives index -1, which takeChild answers with null.
    return takeChild(indexOf(child));
}

std::unique_ptr<HtmlNode> HtmlNode::replaceChild(const HtmlNode* oldChild,
                                                 std::unique_ptr<HtmlNode> newChild)
{
    const qsizetype index = indexOf(oldChild);
    // On failure the tree stays unchanged, and a new child that was passed in is destroyed with
    // the parameter.
    if (index < 0 || !newChild) {
        return nullptr;
    }
    adopt(newChild.get());
    std::unique_ptr<HtmlNode> old =
        std::exchange(m_children[std::size_t(index)], std::move(newChild));
    old->m_parent = nullptr;
    return old;
}

void HtmlNode::removeAllChildren()
{
    // The children are moved out first, so this node is already empty while they are detached and
    // then destroyed at the end of the scope.
    Children old = std::move(m_children);
    m_children.clear();
    for (auto& child : old) {
        child->m_parent = nullptr;
    }
}

std::unique_ptr<HtmlNode> HtmlNode::clone() const
{
    // Copies one node's own content, without children or parent link.
    auto copyOf = [](const HtmlNode& node) {
        auto copy = std::unique_ptr<HtmlNode>(new HtmlNode(node.m_kind, node.m_name, node.m_data));
        copy->m_attributes = node.m_attributes;
        return copy;
    };
    std::unique_ptr<HtmlNode> root = copyOf(*this);
    // Pairs of (source, copy) whose children still have to be copied.
    std::vector<std::pair<const HtmlNode*, HtmlNode*>> pending{{this, root.get()}};
    while (!pending.empty()) {
        const auto [source, target] = pending.back();
        pending.pop_back();
        target->m_children.reserve(source->m_children.size());
        // Children are copied in order here; the stack only decides which subtree is filled next,
        // so sibling order is kept.
        for (const auto& child : source->m_children) {
            std::unique_ptr<HtmlNode> copy = copyOf(*child);
            copy->m_parent = target;
            if (!child->m_children.empty()) {
                pending.emplace_back(child.get(), copy.get());
            }
            target->m_children.push_back(std::move(copy));
        }
    }
    return root;
}

QString HtmlNode::textContent() const
{
    // A comment returns its own text when asked directly, but comments below an element or
    // document are left out.
    if (m_kind == Kind::Text || m_kind == Kind::Comment) {
        return m_data;
    }
    QString text;
    forEachDescendant([&text](const HtmlNode& node) {
        if (node.m_kind == Kind::Text) {
            text += node.m_data;
        }
        return true;
    });
    return text;
}

QString HtmlNode::innerHtml() const
{
    return serializeHtmlChildren(*this);
}

QString HtmlNode::outerHtml() const
{
    return serializeHtml(*this);
}

HtmlNode* HtmlNode::elementById(QStringView id) const
{
    HtmlNode* found = nullptr;
    // An empty id finds nothing, even where an element has an empty id attribute.
    if (id.isEmpty()) {
        return found;
    }
    forEachDescendant([&](HtmlNode& node) {
        if (node.isElement()) {
            const qsizetype index = node.attributeIndex(u"id");
            // Ids are compared exactly, with case, unlike attribute names.
            if (index >= 0 && node.m_attributes[index].value == id) {
                found = &node;
            }
        }
        return found == nullptr;
    });
    return found;
}

QList<HtmlNode*> HtmlNode::elementsByTagName(QStringView tagName) const
{
    QList<HtmlNode*> result;
    forEachDescendant([&](HtmlNode& node) {
        if (node.isElement(tagName)) {
            result.append(&node);
        }
        return true;
    });
    return result;
}

QList<HtmlNode*> HtmlNode::elementsByClassName(QStringView className) const
{
    QList<HtmlNode*> result;
    forEachDescendant([&](HtmlNode& node) {
        if (node.isElement() && node.hasClass(className)) {
            result.append(&node);
        }
        return true;
    });
    return result;
}

QList<HtmlNode*> HtmlNode::elementsByAttribute(QStringView name) const
{
    QList<HtmlNode*> result;
    forEachDescendant([&](HtmlNode& node) {
        if (node.isElement() && node.hasAttribute(name)) {
            result.append(&node);
        }
        return true;
    });
    return result;
}

QList<HtmlNode*> HtmlNode::elementsByAttribute(QStringView name, QStringView value) const
{
    QList<HtmlNode*> result;
    forEachDescendant([&](HtmlNode& node) {
        if (node.isElement()) {
            const qsizetype index = node.attributeIndex(name);
            // Testing the index first keeps elements without the attribute from matching an empty
            // value.
            if (index >= 0 && node.m_attributes[index].value == value) {
                result.append(&node);
            }
        }
        return true;
    });
    return result;
}

HtmlNode* HtmlNode::querySelector(QStringView selector) const
{
    // The selector is built anew on each call, here and in querySelectorAll.
    return HtmlSelector(selector).first(*this);
}

QList<HtmlNode*> HtmlNode::querySelectorAll(QStringView selector) const
{
    return HtmlSelector(selector).all(*this);
}
