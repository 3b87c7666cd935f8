#pragma once

#include <QtGlobal>

#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

// Owns every manager and platform port of one run. Each singleton's instance() resolves here,
// so a test that makes a fresh AppContext starts from clean state.
class AppContext {
public:
    AppContext();
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    static AppContext& current();
    static bool exists();

    // The object of type T: the one provided, or a new T made on first use.
    template <class T> T& get() {
        if (auto it = objects_.find(typeid(T)); it != objects_.end())
            return *static_cast<T*>(it->second);
        if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>) {
            qFatal("AppContext: no %s was provided", typeid(T).name());
        } else {
            auto owned = std::make_unique<T>();
            T& ref = *owned;
            // A constructor may itself have provided T through instance() recursion; keep the first.
            if (objects_.count(typeid(T)))
                return *static_cast<T*>(objects_.at(typeid(T)));
            provide<T>(std::move(owned));
            return ref;
        }
    }

    // Installs an adapter or double; it replaces nothing that was already used.
    template <class T> T& provide(std::unique_ptr<T> object) {
        T& ref = *object;
        objects_[typeid(T)] = object.get();
        owned_.push_back({typeid(T), std::shared_ptr<void>(object.release(), [](void* p) { delete static_cast<T*>(p); })});
        return ref;
    }

    template <class T> bool has() const { return objects_.count(typeid(T)) != 0; }

private:
    std::unordered_map<std::type_index, void*> objects_;
    struct Owned {
        std::type_index type;
        std::shared_ptr<void> object;
    };
    std::vector<Owned> owned_; // creation order; released in reverse
    AppContext* previous_ = nullptr;
};
