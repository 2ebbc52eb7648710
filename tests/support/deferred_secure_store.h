#pragma once

#include "platform/in_memory_secure_store.h"
#include "support/fake_answer_gate.h"
#include "utils/next_signal.h"

#include <QCoro/QCoroTask>

// A secure store that, like the platform keychain, answers each call on a later turn of the
// event loop and only then uses the key and the value it was handed.
class DeferredSecureStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_await laterTurn();
        co_return stored.value(key);
    }

    QCoro::Task<> write(QString key, QString value) override
    {
        co_await laterTurn();
        stored.setValue(key, value);
    }

    QCoro::Task<> remove(QString key) override
    {
        co_await laterTurn();
        auto removing = stored.remove(key);
        co_await std::move(removing);
    }

    // What the store holds; the test reads and seeds it directly.
    InMemorySecureStore stored;

private:
    static QCoro::Task<> laterTurn()
    {
        FakeAnswerGate turn;
        QMetaObject::invokeMethod(&turn, &FakeAnswerGate::release, Qt::QueuedConnection);
        auto opened = nextSignal(&turn, &FakeAnswerGate::released);
        co_await std::move(opened);
    }
};
