#pragma once

// The recommend states learned per thread, one store for the whole program.
class ThreadRecommendStatusStore {
public:
    static ThreadRecommendStatusStore& instance()
    {
        static ThreadRecommendStatusStore store;
        return store;
    }
};
