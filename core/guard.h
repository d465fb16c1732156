#pragma once
// The failure convention: a statement that fails (division by zero, overflow, the
// logarithm of 0, an index outside an array) is skipped and the value it would
// have set keeps its previous content. C++ does not trap these, so the code
// computes in plain doubles and stores through the helpers below, which refuse
// non-finite results and indexes outside the bounds. No NaN or infinity may reach
// the state, a box, a list, a file or the screen.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv {

// Stores value in target when it is finite; returns whether it did.
inline bool assignFinite(double& target, double value) {
    if (!std::isfinite(value)) return false;
    target = value;
    return true;
}

// Rounding to the nearest whole number, halves to the even one (as the
// toolkit's conversions of coordinates and counts do).
inline double roundHalfEven(double x) { return std::nearbyint(x); }

// Stores the rounded value into a 16-bit integer; an overflow or a non-finite
// value fails the statement and leaves the target as it was.
inline bool assignInt16(std::int16_t& target, double value) {
    if (!std::isfinite(value)) return false;
    double r = roundHalfEven(value);
    if (r < -32768.0 || r > 32767.0) return false;
    target = static_cast<std::int16_t>(r);
    return true;
}

// A fixed one-dimensional array with the bounds Lo..Hi (inclusive). has() tells
// whether an index lies inside; callers test it and skip the statement otherwise.
template <class T, int Lo, int Hi>
struct FixedArray {
    static constexpr int Lower = Lo;
    static constexpr int Upper = Hi;
    std::array<T, static_cast<std::size_t>(Hi - Lo + 1)> v{};

    static constexpr bool has(double i) { return i >= Lo && i <= Hi; }
    T& operator[](int i) { return v[static_cast<std::size_t>(i - Lo)]; }
    const T& operator[](int i) const { return v[static_cast<std::size_t>(i - Lo)]; }
    void fill(const T& x) { v.fill(x); }
};

// A fixed two-dimensional array with bounds 0..N1-1 by 0..N2-1.
template <class T, int N1, int N2>
struct FixedArray2 {
    std::vector<T> v = std::vector<T>(static_cast<std::size_t>(N1) * N2);

    static constexpr bool has(double i, double j) { return i >= 0 && i < N1 && j >= 0 && j < N2; }
    T& operator()(int i, int j) { return v[static_cast<std::size_t>(i) * N2 + j]; }
    const T& operator()(int i, int j) const { return v[static_cast<std::size_t>(i) * N2 + j]; }
    void fill(const T& x) { std::fill(v.begin(), v.end(), x); }
};

// A dynamic array of doubles of rank R with lower bounds 0, re-created whole
// (all 0) by redim(). Before the first redim() it does not exist, and every
// access fails: find() then returns nullptr, as it does for an index outside
// the bounds. The order in which the indexes are laid out in memory (slowest
// first, the last index fastest unless redim() is told otherwise) changes only
// which elements lie side by side, so that a loop walking one index finds its
// elements close together.
template <int R>
class DynamicArray {
public:
    void redim(const std::array<int, R>& upper) {
        std::array<int, R> order;
        for (int d = 0; d < R; ++d) order[d] = d;
        redim(upper, order);
    }
    // layout: the indexes from the slowest-varying in memory to the fastest.
    void redim(const std::array<int, R>& upper, const std::array<int, R>& layout) {
        upper_ = upper;
        layout_ = layout;
        std::size_t n = 1;
        for (int u : upper_) n *= static_cast<std::size_t>(u + 1);
        data_.assign(n, 0.0);
        exists_ = true;
    }
    bool exists() const { return exists_; }
    const std::array<int, R>& upper() const { return upper_; }
    std::size_t size() const { return data_.size(); }

    template <class... I>
    double* find(I... idx) {
        static_assert(sizeof...(I) == R, "wrong number of indexes");
        if (!exists_) return nullptr;
        const long list[] = {static_cast<long>(idx)...};
        std::size_t offset = 0;
        for (int d = 0; d < R; ++d) {
            const int at = layout_[d];
            if (list[at] < 0 || list[at] > upper_[at]) return nullptr;
            offset = offset * static_cast<std::size_t>(upper_[at] + 1) + static_cast<std::size_t>(list[at]);
        }
        return &data_[offset];
    }
    template <class... I>
    const double* find(I... idx) const {
        return const_cast<DynamicArray*>(this)->find(idx...);
    }

private:
    std::array<int, R> upper_{};
    std::array<int, R> layout_{};
    std::vector<double> data_;
    bool exists_ = false;
};

}  // namespace orv
