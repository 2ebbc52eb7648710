#include "pages/settings/licenses_page.h"

#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/app_dialog.h"
#include "widgets/common/theme_hook.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString licenseFile(const QString& directory, const QString& id)
{
    return directory + QLatin1Char('/') + id + QStringLiteral(".txt");
}

} // namespace

const QList<LicensesPage::Component>& LicensesPage::components()
{
    static const QList<Component> list = {
        {QStringLiteral("qt"), QStringLiteral("Qt 6")},
        {QStringLiteral("qcoro"), QStringLiteral("QCoro")},
        {QStringLiteral("nlohmann-json"), QStringLiteral("JSON for Modern C++")},
        {QStringLiteral("gumbo"), QStringLiteral("Gumbo HTML5 parser")},
        {QStringLiteral("qtkeychain"), QStringLiteral("QtKeychain")},
        {QStringLiteral("noto-cjk"), QStringLiteral("Noto Sans CJK")},
        {QStringLiteral("materialdesignicons"), QStringLiteral("Material Design Icons")},
    };
    return list;
}

QString LicensesPage::bundledDirectory()
{
    return QStringLiteral(":/bundle/licenses");
}

LicensesPage::LicensesPage(const QString& appName, const std::optional<QString>& version,
                           const QString& directory, QWidget* parent)
    : PageScaffold(Frame::appBar, version ? appName + QLatin1Char(' ') + *version : appName, parent)
    , m_directory(directory)
    , m_list(new QListWidget)
    , m_text(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("licenses-page"));
    setBackVisible(true);
    setAutoFillBackground(true);
    m_list->setObjectName(QStringLiteral("licenses-list"));
    m_text->setObjectName(QStringLiteral("licenses-text"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    for (const Component& component : components()) {
        if (QFile::exists(licenseFile(directory, component.id))) {
            m_ids.append(component.id);
            m_list->addItem(component.name);
        }
    }
    auto* qtAbout = new QPushButton(QStringLiteral("关于 Qt"));
    qtAbout->setObjectName(QStringLiteral("licenses-about-qt"));
    setButtonVariant(qtAbout, ButtonVariant::outlined);
    connect(qtAbout, &QPushButton::clicked, this, &LicensesPage::showQtAbout);
    addAction(qtAbout);

    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(16, 12, 16, 24);
    row->setSpacing(16);
    m_list->setMaximumWidth(260);
    m_list->setMinimumWidth(160);
    row->addWidget(m_list, 1);
    row->addWidget(m_text, 3);
    if (m_ids.isEmpty()) {
        m_text->setPlainText(QStringLiteral("未找到随程序附带的许可文本。"));
    }
    setBody(body);
    connect(m_list, &QListWidget::currentRowChanged, this, &LicensesPage::showComponent);
    if (!m_ids.isEmpty()) {
        m_list->setCurrentRow(0);
    }
    followTheme(this,
                [this] { m_text->setFont(PelorandThemeContext::font(this, TextRole::bodySmall)); });
}

void LicensesPage::showComponent(int row)
{
    if (row < 0 || row >= m_ids.size()) {
        return;
    }
    // The texts are the program's own resources, read from memory.
    QFile file(licenseFile(m_directory, m_ids.at(row)));
    if (!file.open(QIODevice::ReadOnly)) {
        m_text->setPlainText(QString());
        return;
    }
    m_text->setPlainText(QString::fromUtf8(file.read(kMaxTextBytes)));
}

void LicensesPage::showQtAbout()
{
    auto* dialog = new AppDialog(this);
    dialog->setObjectName(QStringLiteral("licenses-about-qt-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->card()->setFixedWidth(400);
    auto* title = new QLabel(QStringLiteral("关于 Qt"));
    auto* text = new QLabel(
        QStringLiteral("本程序使用 Qt %1。Qt 是 The Qt Company Ltd. 的产品，按 GNU LGPL 第 3 版"
                       "等开源许可发布，许可全文见左侧列表中的“Qt 6”。")
            .arg(QString::fromLatin1(qVersion())));
    text->setWordWrap(true);
    auto* close = new QPushButton(QStringLiteral("关闭"));
    setButtonVariant(close, ButtonVariant::filled);
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    dialog->cardLayout()->addWidget(title);
    dialog->cardLayout()->addWidget(text);
    dialog->cardLayout()->addLayout(buttons);
    followTheme(dialog, [dialog, title, text] {
        const ColorScheme s = PelorandThemeContext::colorScheme(dialog);
        title->setFont(PelorandThemeContext::font(dialog, TextRole::headlineSmall));
        setTextColor(title, s.onSurface);
        text->setFont(PelorandThemeContext::font(dialog, TextRole::bodyMedium));
        setTextColor(text, s.onSurfaceVariant);
    });
    dialog->open();
}
