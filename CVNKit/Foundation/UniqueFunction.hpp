#pragma once
// A move-only callable, so scheduled work can own what it needs (a suspended task, a thread, a promise).
// std::function needs copyable targets and std::move_only_function is C++23.

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace cvn {

template <class Signature>
class UniqueFunction;

template <class R, class... Args>
class UniqueFunction<R(Args...)> {
public:
    UniqueFunction() = default;
    UniqueFunction(std::nullptr_t) {}

    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, UniqueFunction> && std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
    UniqueFunction(F&& fn) {
        using Target = std::decay_t<F>;
        if constexpr (std::is_pointer_v<Target> || std::is_member_pointer_v<Target> || IsStdFunction<Target>::value) {
            // Empty function pointers and empty std::function stay empty here too.
            if (!static_cast<bool>(fn)) return;
        }
        impl_ = std::make_unique<Impl<Target>>(std::forward<F>(fn));
    }

    UniqueFunction(UniqueFunction&&) noexcept = default;
    UniqueFunction& operator=(UniqueFunction&&) noexcept = default;
    UniqueFunction(const UniqueFunction&) = delete;
    UniqueFunction& operator=(const UniqueFunction&) = delete;

    explicit operator bool() const { return impl_ != nullptr; }

    // Calling an empty function is a programming error.
    R operator()(Args... args) { return impl_->call(std::forward<Args>(args)...); }

private:
    template <class T>
    struct IsStdFunction : std::false_type {};
    template <class S>
    struct IsStdFunction<std::function<S>> : std::true_type {};

    struct Base {
        virtual ~Base() = default;
        virtual R call(Args... args) = 0;
    };
    template <class F>
    struct Impl final : Base {
        template <class G>
        explicit Impl(G&& g) : fn(std::forward<G>(g)) {}
        R call(Args... args) override { return std::invoke(fn, std::forward<Args>(args)...); }
        F fn;
    };
    std::unique_ptr<Base> impl_;
};

}  // namespace cvn
