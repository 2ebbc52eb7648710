/*
 * Passes reads, writes and removals of the login cookies to the shared secure store under one
 * fixed key, each finishing when the store's own task does.
 */
#include "auth/secure_auth_cookie_persistence.h"

SecureAuthCookiePersistence::SecureAuthCookiePersistence(std::shared_ptr<SecureStore> store)
    : m_store(std::move(store))
{}

QCoro::Task<std::optional<QString>> SecureAuthCookiePersistence::read()
{
    auto task = m_store->read(storageKey);
    co_return co_await std::move(task);
}

QCoro::Task<> SecureAuthCookiePersistence::write(QString value)
{
    auto task = m_store->write(storageKey, value);
    co_await std::move(task);
}

QCoro::Task<> SecureAuthCookiePersistence::remove()
{
    auto task = m_store->remove(storageKey);
    co_await std::move(task);
}
