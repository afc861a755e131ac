#pragma once

#include "platform/MessageHub.h"

#include <QString>
#include <QtGlobal>
#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace platform {

// Where a typed request's parameter is read from.
enum class Arg : std::uint8_t {
    W, // wParam
    L, // lParam
    Posted, // the record a post carries; a message without one is refused
    PostedOrL, // the posted record, else the object at lParam's address (a send)
};

namespace request_detail {

// The parts of one message as a row reads them.
struct Message {
    WParam wParam = 0;
    LParam lParam = 0;
    RecordPtr& record;
};

// A type that reads itself from one message parameter (flags packed into
// halves of a word, say) declares `static T FromMessageParam(std::intptr_t)`.
template <class T>
concept ReadsItself = requires(std::intptr_t value)
{
    {
        T::FromMessageParam(value)
        } -> std::same_as<T>;
};

template <class T>
concept WritesItself = requires(const T& value)
{
    {
        value.ToMessageResult()
        } -> std::convertible_to<MessageResult>;
};

template <class P>
inline constexpr bool IsText = std::is_same_v<P, QString> || std::is_same_v<P, const QString&>;

inline std::intptr_t PartValue(const Message& message, Arg part)
{
    return part == Arg::W ? message.wParam : message.lParam;
}

// How one C++ parameter type P is read from one part. Read gives what the
// call needs held in an optional; an empty optional refuses the request:
// the function does not run and the answer is 0.
//   QString, const QString&   the text at the address (no address: empty);
//                             from a record, the posted QString (required)
//   T&, const T& (others)     the object at the address, or the posted T;
//                             required
//   T*                        the address itself, which may be null
//   RecordPtr                 the posted record itself, handed over
//   bool                      nonzero
//   integers, enums           the value
//   T::FromMessageParam       what it makes of the value
template <class P, Arg A> struct Reader {
    using T = std::remove_cvref_t<P>;
    static constexpr bool FromRecord = A == Arg::Posted || A == Arg::PostedOrL;

    static T* RecordObject(Message& message)
    {
        if (T* posted = RecordValue<T>(message.record))
            return posted;
        return A == Arg::PostedOrL ? reinterpret_cast<T*>(message.lParam) : nullptr;
    }

    static auto Read(Message& message)
    {
        if constexpr (std::is_same_v<T, RecordPtr>) {
            static_assert(A == Arg::Posted, "a RecordPtr parameter takes Arg::Posted");
            return message.record ? std::optional<RecordPtr>(std::move(message.record)) : std::nullopt;
        } else if constexpr (IsText<P> && !FromRecord) {
            const std::intptr_t value = PartValue(message, A);
            return std::optional<QString>(value ? *reinterpret_cast<const QString*>(value) : QString());
        } else if constexpr (std::is_reference_v<P> || IsText<P>) {
            T* object = nullptr;
            if constexpr (FromRecord)
                object = RecordObject(message);
            else
                object = reinterpret_cast<T*>(PartValue(message, A));
            return object ? std::optional<T*>(object) : std::nullopt;
        } else {
            static_assert(!FromRecord, "only objects and texts come from a posted record");
            const std::intptr_t value = PartValue(message, A);
            if constexpr (ReadsItself<T>)
                return std::optional<T>(T::FromMessageParam(value));
            else if constexpr (std::is_pointer_v<T>)
                return std::optional<T>(reinterpret_cast<T>(value));
            else if constexpr (std::is_same_v<T, bool>)
                return std::optional<bool>(value != 0);
            else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
                return std::optional<T>(static_cast<T>(value));
            else
                static_assert(sizeof(T) == 0, "this parameter type cannot be read from a message");
        }
    }

    template <class Held> static decltype(auto) Unwrap(Held& held)
    {
        if constexpr (std::is_pointer_v<Held> && (std::is_reference_v<P> || IsText<P>)&&!std::is_pointer_v<T>)
            return static_cast<P>(*held);
        else
            return static_cast<P>(std::move(held));
    }
};

template <class R> MessageResult ToResult(R&& value)
{
    using T = std::remove_cvref_t<R>;
    if constexpr (WritesItself<T>)
        return MessageResult(value.ToMessageResult());
    else if constexpr (std::is_same_v<T, bool>)
        return value ? 1 : 0;
    else if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<MessageResult>(value);
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
        return static_cast<MessageResult>(value);
    else
        static_assert(sizeof(T) == 0, "this result type cannot be a message's answer");
}

template <class F> struct Function;
template <class R, class... A> struct Function<R (*)(A...)> {
    using Result = R;
    using Arguments = std::tuple<A...>;
    static constexpr bool IsMember = false;
};
template <class R, class... A> struct Function<R (*)(A...) noexcept> : Function<R (*)(A...)> {
};
template <class R, class C, class... A> struct Function<R (C::*)(A...)> {
    using Result = R;
    using Class = C;
    using Arguments = std::tuple<A...>;
    static constexpr bool IsMember = true;
};
template <class R, class C, class... A> struct Function<R (C::*)(A...) const> : Function<R (C::*)(A...)> {
};
template <class R, class C, class... A> struct Function<R (C::*)(A...) noexcept> : Function<R (C::*)(A...)> {
};
template <class R, class C, class... A>
struct Function<R (C::*)(A...) const noexcept> : Function<R (C::*)(A...)> {
};

// Reads the parameters, calls the function and makes its answer.
template <auto F, class Handler, Arg... Parts> MessageResult Call(Handler& handler, Message& message)
{
    using Traits = Function<decltype(F)>;
    using Arguments = typename Traits::Arguments;
    static_assert(std::tuple_size_v<Arguments> == sizeof...(Parts),
        "a request row names the part of the message for each parameter of its function");
    static constexpr std::array<Arg, sizeof...(Parts)> parts { Parts... };
    return [&]<std::size_t... I>(std::index_sequence<I...>)->MessageResult
    {
        // Braced initialisation reads the parts left to right.
        std::tuple held { Reader<std::tuple_element_t<I, Arguments>, parts[I]>::Read(message)... };
        if (!(std::get<I>(held).has_value() && ...))
            return 0;
        const auto invoke = [&] {
            if constexpr (Traits::IsMember)
                return std::invoke(F, static_cast<typename Traits::Class&>(handler),
                    Reader<std::tuple_element_t<I, Arguments>, parts[I]>::Unwrap(*std::get<I>(held))...);
            else
                return std::invoke(
                    F, Reader<std::tuple_element_t<I, Arguments>, parts[I]>::Unwrap(*std::get<I>(held))...);
        };
        if constexpr (std::is_void_v<typename Traits::Result>) {
            invoke();
            return 0;
        } else {
            return ToResult(invoke());
        }
    }
    (std::make_index_sequence<sizeof...(Parts)>());
}

} // namespace request_detail

// The numbered entry point of a window's typed requests: one row per message
// id, each made by On from the typed function that answers it and the parts
// of the message its parameters come from, so that a message is unpacked in
// one place and code that can call the function directly does. A member
// function runs on the handler given to Dispatch; a free function runs
// without it. Void answers 0, bool 1 or 0, a pointer its address:
//
//   using Table = platform::RequestTable<CMainFrameProtocol>;
//   static const Table table {
//       Table::On<&CMainFrameProtocol::SetStatusText, Arg::L>(WM_IDE_SET_STATUS_TEXT),
//       Table::On<&CMainFrameProtocol::ShowCaretPosition, Arg::W, Arg::L>(WM_IDE_SHOW_CARET_POSITION),
//       Table::On<&PumpMessages, Arg::L>(WM_IDE_PUMP_MESSAGES),
//   };
//
// How each parameter type is read is listed at request_detail::Reader. Built
// once (a function-local static) and read-only afterwards; the functions run
// on the thread that dispatches, which for a window is the UI thread.
// Exceptions pass through to the caller (the hub traces them).
template <class Handler> class RequestTable {
public:
    using Thunk = MessageResult (*)(Handler& handler, request_detail::Message& message);
    struct Row {
        MessageId id = 0;
        Thunk thunk = nullptr;
    };

    template <auto F, Arg... Parts> static Row On(MessageId id)
    {
        return { id, &request_detail::Call<F, Handler, Parts...> };
    }

    RequestTable(std::initializer_list<Row> rows)
    {
        for (const Row& row : rows) {
            [[maybe_unused]] const bool added = m_rows.emplace(row.id, row.thunk).second;
            Q_ASSERT_X(added, "RequestTable", "two rows answer one message id");
        }
    }
    RequestTable(const RequestTable&) = delete;
    RequestTable& operator=(const RequestTable&) = delete;

    bool Answers(MessageId id) const { return m_rows.count(id) != 0; }

    // The answer of the row for the id; nothing when no row answers it (a
    // posted record then stays with the caller, which frees it).
    std::optional<MessageResult> Dispatch(
        Handler& handler, MessageId id, WParam wParam, LParam lParam, RecordPtr& record) const
    {
        const auto row = m_rows.find(id);
        if (row == m_rows.end())
            return std::nullopt;
        request_detail::Message message { wParam, lParam, record };
        return row->second(handler, message);
    }

private:
    std::unordered_map<MessageId, Thunk> m_rows;
};

} // namespace platform
