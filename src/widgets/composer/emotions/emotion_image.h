#pragma once

#include "theme/app_icons.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

class ComposerEmotionPickerViewModel;

// One emotion picture, fitted inside the widget keeping its shape, loaded through the picker's
// view model. An image outline shows while it loads, the fallback icon when it cannot be shown
// or there is no address. Loading starts when the widget is first painted; a picture the memory
// cache already holds shows in that first paint. The widget can be given another address (a
// grid reuses its tiles), and then forgets the picture it had.
class EmotionImage final : public QWidget {
    Q_OBJECT

public:
    enum class State { Idle, Loading, Shown, Fallback };

    EmotionImage(QString url, const ComposerEmotionPickerViewModel* model, appIcons::Glyph fallback,
                 QWidget* parent = nullptr);

    State state() const { return m_state; }
    const QString& url() const { return m_url; }
    // Shows the picture of another address; nothing changes when it is the same one.
    void setUrl(const QString& url);
    // Forgets the picture and loads it again when next painted (the cache was emptied).
    void reload();
    // Starts the load now (it otherwise starts with the first paint).
    void ensureLoading();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void reset();
    void showResult(const QImage& image);

    QString m_url;
    QPointer<const ComposerEmotionPickerViewModel> m_model;
    appIcons::Glyph m_fallback;
    State m_state = State::Idle;
    QImage m_image;
    // The picture scaled to the widget's size in device pixels, made at the first paint that
    // needs it: a grid repaints its tiles at every scroll step.
    QImage m_scaled;
    // Answers for an address the widget no longer shows are dropped.
    quint64 m_loadNumber = 0;
};
