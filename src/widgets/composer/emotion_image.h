#pragma once

#include "theme/app_icons.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

class ComposerEmotionPickerViewModel;

// One emotion picture, fitted inside the widget keeping its shape, loaded through the picker's
// view model. An image outline shows while it loads, the fallback icon when it cannot be shown
// or there is no address. Loading starts when the widget is first painted.
class EmotionImage final : public QWidget {
    Q_OBJECT

public:
    enum class State { Idle, Loading, Shown, Fallback };

    EmotionImage(QString url, const ComposerEmotionPickerViewModel* model, appIcons::Glyph fallback,
                 QWidget* parent = nullptr);

    State state() const { return m_state; }
    // Starts the load now (it otherwise starts with the first paint).
    void ensureLoading();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showResult(const QImage& image);

    QString m_url;
    QPointer<const ComposerEmotionPickerViewModel> m_model;
    appIcons::Glyph m_fallback;
    State m_state = State::Idle;
    QImage m_image;
};
