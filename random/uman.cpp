// The U|MAN moments of the triad census in exact rationals (formulas in the header).
//
// The per-type constants come from the 64 link patterns of three labelled nodes i < j < k,
// classified by the core: w (labelled versions), the dyad make-up (m, a, o) and, for the
// dyad {i, j}, how many versions have it null, mutual, or one way i -> j (as many have it
// j -> i: the versions of a type are closed under relabelling, so every dyad and direction
// sees the same numbers).
#include "random/uman.h"

#include <gmpxx.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace velquor {

namespace {

struct TypeShape {
    int versions = 0;           // w
    int mutual = 0, asymmetric = 0, null = 0;
    int withDyad[3] = {0, 0, 0};  // versions with dyad {i, j} null, mutual, one way i -> j
};

enum DyadState { kNull = 0, kMutual = 1, kOneWay = 2 };

// The type of the pattern with pair types t_ij, t_ik, t_jk (0 none, 1 lower -> higher,
// 2 higher -> lower, 3 both).
int typeOfPattern(int ij, int ik, int jk) {
    const int code = static_cast<int>(kCodeIJ[ij] + kCodeIK[ik] + kCodeJK[jk]);
    if (const int c = motifClassOfCode(code)) return triadTypeOfClass(c);
    const int mutual = (ij == 3) + (ik == 3) + (jk == 3);
    if (mutual == 1) return 2;                       // 102
    return (ij != 0) + (ik != 0) + (jk != 0) == 1 ? 1 : 0;  // 012, 003
}

std::array<TypeShape, kTriadTypeCount> makeShapes() {
    std::array<TypeShape, kTriadTypeCount> shapes{};
    for (int ij = 0; ij < 4; ++ij)
        for (int ik = 0; ik < 4; ++ik)
            for (int jk = 0; jk < 4; ++jk) {
                TypeShape& s = shapes[static_cast<size_t>(typeOfPattern(ij, ik, jk))];
                if (s.versions++ == 0)
                    for (int t : {ij, ik, jk}) (t == 3 ? s.mutual : t == 0 ? s.null : s.asymmetric) += 1;
                if (ij == 0) ++s.withDyad[kNull];
                if (ij == 3) ++s.withDyad[kMutual];
                if (ij == 1) ++s.withDyad[kOneWay];
            }
    return shapes;
}

const std::array<TypeShape, kTriadTypeCount>& shapes() {
    static const std::array<TypeShape, kTriadTypeCount> table = makeShapes();
    return table;
}

mpz_class big(UInt128 x) {
    mpz_class high(static_cast<unsigned long>(static_cast<uint64_t>(x >> 64)));
    mpz_class low(static_cast<unsigned long>(static_cast<uint64_t>(x)));
    return (high << 64) + low;
}

mpz_class big(uint64_t x) { return mpz_class(static_cast<unsigned long>(x)); }

// [x]_k, 0 when k > x.
mpz_class falling(const mpz_class& x, int k) {
    mpz_class product = 1;
    for (int i = 0; i < k; ++i) product *= x - i;
    return x < k ? mpz_class(0) : product;
}

// The nearest double to q (mpq's own conversion truncates).
double nearest(const mpq_class& q) {
    const double toward = q.get_d();
    const double away = std::nextafter(toward, sgn(q) < 0 ? -std::numeric_limits<double>::infinity()
                                                          : std::numeric_limits<double>::infinity());
    if (!std::isfinite(away)) return toward;
    return abs(mpq_class(away) - q) < abs(q - mpq_class(toward)) ? away : toward;
}

// The exact moments of one dyad census.
class Moments {
public:
    explicit Moments(const DyadCensus& d) : n_(d.nodes), dyads_(big(d.null()) + big(d.mutual) + big(d.asymmetric)) {
        counts_[kMutual] = big(d.mutual);
        counts_[kOneWay] = big(d.asymmetric);
        counts_[kNull] = big(d.null());
        const mpz_class n(static_cast<long>(n_));
        triples_ = n_ < 3 ? mpz_class(0) : mpz_class(n * (n - 1) * (n - 2) / 6);
        sharing_ = n_ < 4 ? mpz_class(0) : mpz_class(triples_ * 3 * (n - 3));
        apart_ = n_ < 4 ? mpz_class(0) : mpz_class(triples_ * (triples_ - 1 - 3 * (n - 3)));
        for (int t = 0; t < kTriadTypeCount; ++t) {
            const TypeShape& s = shapes()[static_cast<size_t>(t)];
            single_[t] = draw(s.mutual, s.asymmetric, s.null, 3) * s.versions;
            mean_[t] = triples_ * single_[t];
        }
    }

    const mpq_class& mean(int t) const { return mean_[t]; }

    mpq_class covariance(int s, int t) const {
        mpq_class sum = -mean_[s] * mean_[t];
        if (s == t) sum += triples_ * single_[s];
        if (sharing_ != 0) sum += sharing_ * sharedDyad(s, t);
        if (apart_ != 0) {
            const TypeShape &a = shapes()[static_cast<size_t>(s)], &b = shapes()[static_cast<size_t>(t)];
            sum += apart_ * draw(a.mutual + b.mutual, a.asymmetric + b.asymmetric, a.null + b.null, 6) *
                   (a.versions * b.versions);
        }
        return sum;
    }

private:
    // P(k given distinct dyads are, in a given order, `mutual` mutual, `oneWay` one way in
    // given directions and `null` null): [M]_m [A]_a [N]_o / (2^a [D]_k).
    mpq_class draw(int mutual, int oneWay, int null, int k) const {
        const mpz_class den = falling(dyads_, k) << static_cast<unsigned>(oneWay);
        if (den == 0) return 0;
        mpq_class p(falling(counts_[kMutual], mutual) * falling(counts_[kOneWay], oneWay) * falling(counts_[kNull], null),
                    den);
        p.canonicalize();
        return p;
    }

    // P(triple {i,j,k} is of type s and {i,j,l} of type t): their shared dyad in one state,
    // the other four dyads distinct.
    mpq_class sharedDyad(int s, int t) const {
        const TypeShape &a = shapes()[static_cast<size_t>(s)], &b = shapes()[static_cast<size_t>(t)];
        mpq_class sum = 0;
        for (int state : {kNull, kMutual, kOneWay}) {
            const int pairs = a.withDyad[state] * b.withDyad[state] * (state == kOneWay ? 2 : 1);  // both directions
            if (pairs == 0) continue;
            sum += draw(a.mutual + b.mutual - (state == kMutual), a.asymmetric + b.asymmetric - (state == kOneWay),
                        a.null + b.null - (state == kNull), 5) *
                   pairs;
        }
        return sum;
    }

    int64_t n_;
    mpz_class dyads_;
    mpz_class counts_[3];
    mpz_class triples_, sharing_, apart_;  // ordered pairs of triples: the same, sharing a dyad, sharing none
    mpq_class single_[kTriadTypeCount], mean_[kTriadTypeCount];
};

void check(const DyadCensus& d) {
    if (d.nodes < 0) throw std::invalid_argument("a negative number of nodes");
    const UInt128 n = static_cast<UInt128>(d.nodes);
    const UInt128 pairs = n < 2 ? 0 : n * (n - 1) / 2;
    if (static_cast<UInt128>(d.mutual) + d.asymmetric > pairs)
        throw std::invalid_argument("more linked pairs than pairs of nodes");
}

UmanSignificance fill(const DyadCensus& dyads, const FullCensus* census) {
    check(dyads);
    const Moments moments(dyads);
    UmanSignificance u;
    u.dyads = dyads;
    for (int s = 0; s < kTriadTypeCount; ++s) {
        const size_t x = static_cast<size_t>(s);
        u.mean[x] = nearest(moments.mean(s));
        for (int t = s; t < kTriadTypeCount; ++t)
            u.covariance[x][static_cast<size_t>(t)] = u.covariance[static_cast<size_t>(t)][x] =
                nearest(moments.covariance(s, t));
        const double variance = u.covariance[x][x];
        u.sd[x] = std::sqrt(variance);
        u.zDefined[x] = census != nullptr && variance > 0;
        u.z[x] = std::numeric_limits<double>::quiet_NaN();
        if (census == nullptr) continue;
        const mpz_class count = big(census->counts[x]);
        u.real[x] = nearest(mpq_class(count));
        if (u.zDefined[x]) u.z[x] = nearest(mpq_class(count) - moments.mean(s)) / u.sd[x];
    }
    return u;
}

}  // namespace

UInt128 DyadCensus::null() const {
    const UInt128 n = nodes < 2 ? 0 : static_cast<UInt128>(nodes);
    const UInt128 pairs = n < 2 ? 0 : n * (n - 1) / 2;
    const UInt128 linked = static_cast<UInt128>(mutual) + asymmetric;
    return linked > pairs ? 0 : pairs - linked;
}

DyadCensus dyadCensusOf(const FullCensus& census) {
    DyadCensus d;
    d.nodes = census.nodes;
    if (census.nodes < 3) {  // no triple: at most one pair, mutual when it has two links
        d.mutual = census.links == 2 ? 1 : 0;
        d.asymmetric = census.links == 1 ? 1 : 0;
        return d;
    }
    UInt128 mutual = 0, asymmetric = 0;
    for (int t = 0; t < kTriadTypeCount; ++t) {
        const TypeShape& s = shapes()[static_cast<size_t>(t)];
        mutual += census.counts[static_cast<size_t>(t)] * static_cast<UInt128>(s.mutual);
        asymmetric += census.counts[static_cast<size_t>(t)] * static_cast<UInt128>(s.asymmetric);
    }
    const UInt128 each = static_cast<UInt128>(census.nodes - 2);
    d.mutual = static_cast<uint64_t>(mutual / each);
    d.asymmetric = static_cast<uint64_t>(asymmetric / each);
    return d;
}

UmanSignificance umanMoments(const DyadCensus& dyads) { return fill(dyads, nullptr); }

UmanSignificance umanSignificance(const FullCensus& census) { return fill(dyadCensusOf(census), &census); }

Significance classSignificance(const UmanSignificance& uman) {
    Significance s;
    for (int c = 1; c <= kClassCount; ++c) {
        const size_t t = static_cast<size_t>(triadTypeOfClass(c));
        s.real.push_back(uman.real[t]);
        s.mean.push_back(uman.mean[t]);
        s.sd.push_back(uman.sd[t]);
        s.z.push_back(uman.z[t]);
        s.zDefined.push_back(uman.zDefined[t]);
        s.p.push_back(std::numeric_limits<double>::quiet_NaN());
    }
    s.profile.resize(s.z.size());
    fillProfile(s);
    return s;
}

}  // namespace velquor
