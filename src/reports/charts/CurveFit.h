#pragma once
// Least-squares polynomial trend through a series' points. X is scaled onto
// [-1, 1] and the system solved by Householder QR, never through the normal
// equations, so a degree-10 fit over a year of competition numbers stays
// accurate. With fewer distinct X values than the degree needs, the degree
// drops to what the points determine; below two there is no curve.
#include <QPointF>
#include <QVector>
#include <optional>

namespace tivra::reports {

class PolynomialFit
{
public:
    // Empty when fewer than two distinct X values are given.
    static std::optional<PolynomialFit> fit(const QVector<QPointF> &points, int maxDegree);

    int degree() const { return int(m_coefficients.size()) - 1; }
    double operator()(double x) const;
    // The curve sampled evenly over [from, to], both ends included.
    QVector<QPointF> sample(double from, double to, int count) const;

private:
    double m_centre = 0, m_halfWidth = 1;
    QVector<double> m_coefficients; // of the scaled X, lowest power first
};

} // namespace tivra::reports
