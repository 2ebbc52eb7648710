#pragma once

// Sets a flag for the length of a scope and clears it when the scope ends, also by an
// exception.
class ComposerScopedFlag {
public:
    explicit ComposerScopedFlag(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~ComposerScopedFlag() { m_flag = false; }
    ComposerScopedFlag(const ComposerScopedFlag&) = delete;
    ComposerScopedFlag& operator=(const ComposerScopedFlag&) = delete;

private:
    bool& m_flag;
};
