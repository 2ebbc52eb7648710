#pragma once

#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

// A part of a screen that most of the time never shows (a list's empty or error state, its
// load-more row), built the first time it shows or is asked for: until then it costs no widget
// and no polish under the application's style sheet. Settings given to it before it exists are
// kept and run on it, in order, as it is built.
//
// The build function makes the part under its parent and puts it in its place in the layout;
// the parent deletes it.
template <typename T>
class DeferredWidget {
public:
    using Build = std::function<T*()>;
    using Setup = std::function<void(T&)>;

    explicit DeferredWidget(Build build)
        : m_build(std::move(build))
    {}

    DeferredWidget(const DeferredWidget&) = delete;
    DeferredWidget& operator=(const DeferredWidget&) = delete;

    // The part, built now when it does not exist yet.
    T* get() const
    {
        if (!m_widget) {
            m_widget = m_build();
            for (const Setup& setup : std::exchange(m_setups, {})) {
                setup(*m_widget);
            }
        }
        return m_widget;
    }

    // None until the part is built.
    T* built() const { return m_widget; }

    // Runs on the part now when it exists, else as it is built.
    void configure(Setup setup)
    {
        if (m_widget) {
            setup(*m_widget);
        } else {
            m_setups.push_back(std::move(setup));
        }
    }

    // Showing builds the part; hiding one never built does nothing.
    void setVisible(bool visible) const
    {
        if (visible) {
            get()->setVisible(true);
        } else if (m_widget) {
            m_widget->setVisible(false);
        }
    }

    bool isVisible() const { return m_widget && m_widget->isVisible(); }

private:
    Build m_build;
    mutable T* m_widget = nullptr;
    mutable std::vector<Setup> m_setups;
};
