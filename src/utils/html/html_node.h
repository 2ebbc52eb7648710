#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// A node of a mutable HTML tree. Parents own their children; every algorithm
// over the tree is iterative, so arbitrarily deep trees are safe to use.
class HtmlNode final {
public:
    enum class Kind { Document, Doctype, Element, Text, Comment };

    struct Attribute {
        QString name;
        QString value;
        friend bool operator==(const Attribute&, const Attribute&) = default;
    };

    using Children = std::vector<std::unique_ptr<HtmlNode>>;

    static std::unique_ptr<HtmlNode> createDocument();
    static std::unique_ptr<HtmlNode> createDoctype(const QString& name);
    // The tag name is stored in ASCII lower case.
    static std::unique_ptr<HtmlNode> createElement(const QString& tagName);
    static std::unique_ptr<HtmlNode> createText(const QString& text);
    static std::unique_ptr<HtmlNode> createComment(const QString& text);

    ~HtmlNode();
    HtmlNode(const HtmlNode&) = delete;
    HtmlNode& operator=(const HtmlNode&) = delete;

    Kind kind() const { return m_kind; }
    bool isDocument() const { return m_kind == Kind::Document; }
    bool isElement() const { return m_kind == Kind::Element; }
    bool isElement(QStringView tagName) const;
    bool isText() const { return m_kind == Kind::Text; }
    bool isComment() const { return m_kind == Kind::Comment; }

    // Tag name of an element, name of a doctype, empty otherwise.
    const QString& tagName() const { return m_name; }
    // Character data of a text or comment node.
    const QString& data() const { return m_data; }
    void setData(const QString& data) { m_data = data; }

    // Attributes keep their source order; names match ASCII case-insensitively.
    const QList<Attribute>& attributes() const { return m_attributes; }
    bool hasAttribute(QStringView name) const;
    QString attribute(QStringView name) const;
    void setAttribute(const QString& name, const QString& value);
    bool removeAttribute(QStringView name);
    // Removes, in one pass, every attribute for which pred(const Attribute&) holds.
    template <typename Predicate>
    qsizetype removeAttributesIf(Predicate&& pred)
    {
        return m_attributes.removeIf(std::forward<Predicate>(pred));
    }
    QString id() const { return attribute(u"id"); }
    QStringList classes() const;
    bool hasClass(QStringView className) const;

    HtmlNode* parent() const { return m_parent; }
    const Children& children() const { return m_children; }
    qsizetype childCount() const { return qsizetype(m_children.size()); }
    HtmlNode* childAt(qsizetype index) const;
    qsizetype indexOf(const HtmlNode* child) const;

    // Children must not have a parent and must not be an ancestor of this node.
    HtmlNode* appendChild(std::unique_ptr<HtmlNode> child);
    HtmlNode* insertChild(qsizetype index, std::unique_ptr<HtmlNode> child);
    std::unique_ptr<HtmlNode> takeChild(qsizetype index);
    std::unique_ptr<HtmlNode> removeChild(const HtmlNode* child);
    // Returns the replaced node, or null (and drops newChild) if oldChild is not a child.
    std::unique_ptr<HtmlNode> replaceChild(const HtmlNode* oldChild,
                                           std::unique_ptr<HtmlNode> newChild);
    void removeAllChildren();

    // Deep copy without a parent.
    std::unique_ptr<HtmlNode> clone() const;

    // Concatenated text of all descendant text nodes (the data of a text node).
    QString textContent() const;
    QString innerHtml() const;
    QString outerHtml() const;

    // Look-ups over the descendants, in document order.
    HtmlNode* elementById(QStringView id) const;
    QList<HtmlNode*> elementsByTagName(QStringView tagName) const;
    QList<HtmlNode*> elementsByClassName(QStringView className) const;
    QList<HtmlNode*> elementsByAttribute(QStringView name) const;
    QList<HtmlNode*> elementsByAttribute(QStringView name, QStringView value) const;
    // Invalid selectors match nothing.
    HtmlNode* querySelector(QStringView selector) const;
    QList<HtmlNode*> querySelectorAll(QStringView selector) const;

    // Pre-order walk over the descendants; visit(HtmlNode&) returns false to stop.
    // The tree must not be changed during the walk.
    template <typename Visitor>
    void forEachDescendant(Visitor&& visit) const;

private:
    HtmlNode(Kind kind, QString name, QString data);
    qsizetype attributeIndex(QStringView name) const;
    void adopt(HtmlNode* child);

    Kind m_kind;
    HtmlNode* m_parent = nullptr;
    QString m_name;
    QString m_data;
    QList<Attribute> m_attributes;
    Children m_children;
};

template <typename Visitor>
void HtmlNode::forEachDescendant(Visitor&& visit) const
{
    std::vector<std::pair<const HtmlNode*, std::size_t>> stack;
    stack.emplace_back(this, 0);
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next == node->m_children.size()) {
            stack.pop_back();
            continue;
        }
        HtmlNode* child = node->m_children[next++].get();
        if (!visit(*child)) {
            return;
        }
        if (!child->m_children.empty()) {
            stack.emplace_back(child, 0);
        }
    }
}
