#pragma once
// The one instance of a data class (the catalogue, the records store): made, and so loaded, on
// the first `get`, kept until exit; `reset` drops it so that the next `get` loads again (tests
// and tools that change the files). The class makes its constructor take its private Passkey and
// befriends DataSingleton<itself>, so that nothing else constructs one.

#include <memory>

template <typename T>
class DataSingleton {
public:
    static T* get() {
        std::unique_ptr<T>& instance = slot();
        if (!instance)
            instance = std::make_unique<T>(typename T::Passkey{});
        return instance.get();
    }
    static void reset() { slot().reset(); }
    static bool exists() { return slot() != nullptr; }

private:
    static std::unique_ptr<T>& slot() {
        static std::unique_ptr<T> instance;
        return instance;
    }
};
