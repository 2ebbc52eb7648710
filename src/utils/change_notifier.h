#pragma once

#include <QObject>

// A model that tells its listeners when it has changed; after dispose() it stays silent.
class ChangeNotifier : public QObject {
    Q_OBJECT

public:
    explicit ChangeNotifier(QObject* parent = nullptr);

    bool isDisposed() const { return m_disposed; }
    virtual void dispose();

Q_SIGNALS:
    void changed();

protected:
    void notifyListeners();

private:
    bool m_disposed = false;
};
