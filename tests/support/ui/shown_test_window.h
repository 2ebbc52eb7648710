#pragma once

#include <QTest>
#include <QWidget>

#include <memory>

// A plain top-level window of this size, shown and exposed; none when the platform never
// exposes it.
inline std::unique_ptr<QWidget> showTestWindow(int width, int height)
{
    auto window = std::make_unique<QWidget>();
    window->resize(width, height);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        return nullptr;
    }
    return window;
}
