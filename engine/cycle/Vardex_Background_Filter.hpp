// Background by Fourier filtering (Nba -2): the residual of each cycle low-pass filtered into the background, and
// the radix-2 transforms that the filter is made of.
#pragma once

#include <vector>

namespace Vardex_Background_Filter {

// In-place radix-2 transform of nn complex values held as data[0..2nn-1] (real, imaginary, ...); sign 1 forward,
// -1 inverse, unnormalised. nn must be a power of 2 and data hold 2 nn values; otherwise nothing is done.
void Complex_Fft(std::vector<float>& data, int nn, int sign);

// In-place transform of n real values data[0..n-1] through Complex_Fft on n/2 complex values; the zero-frequency
// and Nyquist terms are packed in data[0] and data[1]. Unnormalised: a forward and an inverse transform multiply the
// data by n/2. n must be a power of 2 (4 or more) and data hold n values; otherwise nothing is done.
void Real_Fft(std::vector<float>& data, int n, int sign);

// Low-pass filter of y[0..n-1] with a window of pts points: the smallest power of 2 m not below n + 2 pts is zero-
// padded, its first half transformed, component j kept with the weight 1 - (pts j / m)^2 (none from j = m / pts on)
// and transformed back, which leaves half of the smoothed values in y. A power of 2 above capacity (the elements of
// y) stops the run.
void Fourier_Smooth(std::vector<float>& y, int n, float pts, int capacity);

// Adds to BK of pattern n twice the filtered residual Y - YC - BK (zero inside the excluded regions); the work array
// holds size values, and never fewer than four per point.
void Background_Fourier_Filter(int n, int size);

// The power of 2 that the filter of a pattern of npts points and the given window takes: M = 2, doubled while
// below 2 (N + nint(window)).
int Filter_Length(int npts, float window);

}  // namespace Vardex_Background_Filter
