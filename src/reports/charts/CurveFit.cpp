/*
 * Fits a least-squares polynomial through points and evaluates it. fit scales X by the centre and
 * half-width of its range and builds the matrix of its powers. It then reduces that matrix with
 * Householder reflections, applied to Y in the same pass, and back-substitutes for the
 * coefficients. operator() and sample scale X the same way, so they take and return values in the
 * original units.
 */
#include "reports/charts/CurveFit.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace tivra::reports {

std::optional<PolynomialFit> PolynomialFit::fit(const QVector<QPointF> &points, int maxDegree)
{
    QSet<double> distinct;
    for (const QPointF &p : points)
        distinct.insert(p.x());
    // Three distinct X values with maxDegree 10 give degree 2. One distinct X gives no fit, which
    // also guarantees a nonzero half-width below.
    const int degree = std::min(maxDegree, int(distinct.size()) - 1);
    if (degree < 1)
        return std::nullopt;

    PolynomialFit f;
    const auto [lo, hi] = std::minmax_element(points.begin(), points.end(),
                                              [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
    f.m_centre = (lo->x() + hi->x()) / 2;
    f.m_halfWidth = (hi->x() - lo->x()) / 2;

    // Vandermonde matrix of the scaled X (rows m, columns n) and the right side.
    const int m = int(points.size()), n = degree + 1;
    // The degree is at most the distinct X count minus one, so n never exceeds m and R fills the
    // top n rows.
    std::vector<double> a(size_t(m) * n), b(m);
    for (int i = 0; i < m; ++i) {
        const double t = (points[i].x() - f.m_centre) / f.m_halfWidth;
        double power = 1;
        for (int j = 0; j < n; ++j) {
            a[size_t(i) * n + j] = power;
            power *= t;
        }
        b[i] = points[i].y();
    }
    const auto A = [&](int i, int j) -> double & { return a[size_t(i) * n + j]; };

    // Householder QR, applying each reflection to b as it is made.
    for (int k = 0; k < n; ++k) {
        double norm = 0;
        for (int i = k; i < m; ++i)
            norm += A(i, k) * A(i, k);
        norm = std::sqrt(norm);
        // A column with nothing left on or below the diagonal makes the system singular, so no fit
        // is returned.
        if (norm == 0)
            return std::nullopt;
        // alpha takes the sign opposite to A(k,k), so v[0] adds two magnitudes instead of
        // cancelling them.
        const double alpha = A(k, k) > 0 ? -norm : norm;
        std::vector<double> v(m - k);
        for (int i = k; i < m; ++i)
            v[i - k] = A(i, k);
        v[0] -= alpha;
        double vv = 0;
        for (double x : v)
            vv += x * x;
        if (vv == 0)
            continue;
        for (int j = k; j < n; ++j) {
            double s = 0;
            for (int i = k; i < m; ++i)
                s += v[i - k] * A(i, j);
            s = 2 * s / vv;
            for (int i = k; i < m; ++i)
                A(i, j) -= s * v[i - k];
        }
        double s = 0;
        for (int i = k; i < m; ++i)
            s += v[i - k] * b[i];
        s = 2 * s / vv;
        for (int i = k; i < m; ++i)
            b[i] -= s * v[i - k];
    }
    // Back substitution on R.
    f.m_coefficients.resize(n);
    for (int j = n - 1; j >= 0; --j) {
        double s = b[j];
        for (int c = j + 1; c < n; ++c)
            s -= A(j, c) * f.m_coefficients[c];
        // After its reflection, A(j,j) is ±norm of its column, which was checked to be nonzero.
        f.m_coefficients[j] = s / A(j, j);
    }
    return f;
}

double PolynomialFit::operator()(double x) const
{
    const double t = (x - m_centre) / m_halfWidth;
    double y = 0;
    // Horner's rule from the highest power, in the scaled t.
    for (int j = degree(); j >= 0; --j)
        y = y * t + m_coefficients[j];
    return y;
}

QVector<QPointF> PolynomialFit::sample(double from, double to, int count) const
{
    QVector<QPointF> out;
    // Fewer than two samples are raised to two, so both ends are included and count - 1 is never
    // zero.
    if (count < 2)
        count = 2;
    for (int i = 0; i < count; ++i) {
        const double x = from + (to - from) * i / (count - 1);
        out.append({x, (*this)(x)});
    }
    return out;
}

} // namespace tivra::reports
