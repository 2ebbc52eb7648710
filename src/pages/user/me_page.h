#pragma once

#include "router/back_interceptor.h"
#include "widgets/common/page_scaffold.h"

#include <QList>
#include <QPointer>

class AppContext;
class HcoinAssetCard;
class MeFeatureGrid;
class MeFeaturePlaceholderPage;
class MeHeaderCard;
class MePageViewModel;
class NotchedSection;
class QScrollArea;
class QVBoxLayout;
class ScrollContentSizer;
struct MeFeatureItemData;

// The signed-in user's own page, first page of the me branch: the header card (who is signed
// in), the sections "账户" and "互动与记录" with their entries, and "礼物" with the coin card.
// It renders MePageViewModel, turns entry taps into navigation, and shows the coin card's
// messages in the snack bar. The drafts entry opens a placeholder page over this one, without a
// location of its own; its back button closes it.
class MePage final : public PageScaffold, public BackInterceptor {
    Q_OBJECT

public:
    // From this width on the content is at most kMaxContentWidth wide.
    static constexpr int kWideFrom = 1024;
    static constexpr int kMaxContentWidth = 960;

    MePage(AppContext& context, QWidget* parent = nullptr);
    ~MePage() override;

    MePageViewModel* viewModel() const { return m_model; }
    MeHeaderCard* headerCard() const { return m_header; }
    HcoinAssetCard* coinCard() const { return m_coins; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The drafts placeholder while it is open.
    MeFeaturePlaceholderPage* placeholderPage() const;

    // The entries of the two sections, as the page shows them now.
    QList<MeFeatureItemData> accountItems() const;
    QList<MeFeatureItemData> activityItems() const;

    // Back closes the page shown over this one, when there is one.
    bool interceptBack() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    void relayout();
    void runHeaderAction();
    void openEntry(const QString& id);
    void openDraftsPlaceholder();

    MePageViewModel* m_model;
    QScrollArea* m_scroll;
    QWidget* m_content;
    QVBoxLayout* m_column;
    ScrollContentSizer* m_sizer;
    MeHeaderCard* m_header;
    NotchedSection* m_accountSection;
    NotchedSection* m_activitySection;
    NotchedSection* m_assetSection;
    MeFeatureGrid* m_accountGrid;
    MeFeatureGrid* m_activityGrid;
    HcoinAssetCard* m_coins;
    QPointer<MeFeaturePlaceholderPage> m_placeholder;
};
