#pragma once

#include "viewModels/list/paged_list_view_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

// A paged list of texts whose pages wait until the test answers them. Calls are numbered from
// 0 in the order they were made; answering one resumes its load at once. A failure has the
// sentence `sentence` (none passes the failure on to the load's caller).
class HeldPageList final : public PagedListViewModel<QString> {
public:
    struct Call {
        Request request;
        bool answered = false;
        Page page;
        std::exception_ptr error;
        std::coroutine_handle<> waiter;
    };

    explicit HeldPageList(Paging paging = Paging::append, QObject* parent = nullptr)
        : PagedListViewModel(paging, 1, parent)
    {}

    QList<std::shared_ptr<Call>> calls;
    std::optional<QString> sentence = QStringLiteral("加载失败，请稍后重试。");

    // The pages asked for, in order; a further page is marked "+".
    QStringList asked() const
    {
        QStringList pages;
        for (const auto& call : calls) {
            pages.append((call->request.furtherPage ? QStringLiteral("+") : QString()) +
                         QString::number(call->request.page));
        }
        return pages;
    }

    // Rows "<page>.<n>"; a next page unless `last`.
    void answer(qsizetype index, int rows = 2, bool last = false)
    {
        Call& call = *calls.at(index);
        const int page = call.request.page;
        for (int i = 0; i < rows; ++i) {
            call.page.items.append(QStringLiteral("%1.%2").arg(page).arg(i));
        }
        if (!last) {
            call.page.next = page + 1;
        }
        resume(call);
    }

    void fail(qsizetype index)
    {
        Call& call = *calls.at(index);
        call.error = std::make_exception_ptr(std::runtime_error("offline"));
        resume(call);
    }

    void answerLast(int rows = 2, bool last = false) { answer(calls.size() - 1, rows, last); }
    void failLast() { fail(calls.size() - 1); }

    // Fails every call still waiting, so that no load is left hanging.
    void answerRest()
    {
        for (const auto& call : calls) {
            if (!call->answered) {
                call->error = std::make_exception_ptr(std::runtime_error("closed"));
                resume(*call);
            }
        }
    }

    // Ends a call with an empty page, also after its list is gone.
    static void resume(Call& call)
    {
        call.answered = true;
        if (call.waiter) {
            std::exchange(call.waiter, {}).resume();
        }
    }

protected:
    QCoro::Task<Page> fetchPage(Request request) override
    {
        auto call = std::make_shared<Call>();
        call->request = request;
        calls.append(call);
        co_await Wait{call.get()};
        if (call->error) {
            std::rethrow_exception(call->error);
        }
        co_return call->page;
    }

    std::optional<QString> failureText(const std::exception_ptr&, bool) const override
    {
        return sentence;
    }

private:
    struct Wait {
        Call* call;
        bool await_ready() const noexcept { return call->answered; }
        void await_suspend(std::coroutine_handle<> handle) { call->waiter = handle; }
        void await_resume() const noexcept {}
    };
};
