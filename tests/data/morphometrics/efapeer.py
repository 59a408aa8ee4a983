#!/usr/bin/env python3
"""Peer of the elliptic Fourier tests: an independent NumPy transcription of the Kuhl-Giardina
coefficients and their normalisation, on the outlines of tests/analyses/morphometrics/outlinedata.h.

    efapeer.py coeffs M n H rot      prints size and the 4H coefficients of every outline
    efapeer.py csv M n H rot FILE    writes the coefficient matrix as CSV for R, the sizes to FILE.size
"""
import sys

import numpy as np


def outline(i, n):
    """Outline i (1-based) of n points: a lobed shape, size and turn growing with i."""
    p = np.arange(n)
    th = 2 * np.pi * p / n
    s = 1 + 0.15 * i
    r = s * (1 + 0.25 * np.cos(2 * th + 0.3 * i) + 0.1 * np.sin(3 * th + 0.7 * i) + 0.02 * i * np.cos(th))
    al = 0.2 * i
    u, v = r * np.cos(th), r * np.sin(th)
    return 10 + 0.5 * i + np.cos(al) * u - np.sin(al) * v, -3 + np.sin(al) * u + np.cos(al) * v


def efa(x, y, H, rot):
    dx = np.roll(x, -1) - x
    dy = np.roll(y, -1) - y
    dt = np.hypot(dx, dy)
    t = np.concatenate(([0.0], np.cumsum(dt)))
    T = t[-1]
    k = np.arange(1, H + 1)[:, None]
    phi = 2 * np.pi * k * t[None, :] / T
    f = T / (2 * np.pi**2 * k[:, 0] ** 2)
    a = f * ((dx / dt) * (np.cos(phi[:, 1:]) - np.cos(phi[:, :-1]))).sum(1)
    b = f * ((dx / dt) * (np.sin(phi[:, 1:]) - np.sin(phi[:, :-1]))).sum(1)
    c = f * ((dy / dt) * (np.cos(phi[:, 1:]) - np.cos(phi[:, :-1]))).sum(1)
    d = f * ((dy / dt) * (np.sin(phi[:, 1:]) - np.sin(phi[:, :-1]))).sum(1)
    # Normalisation on the first harmonic: size always, rotation and start with rot.
    a1, b1, c1, d1 = a[0], b[0], c[0], d[0]
    th = 0.5 * np.arctan2(2 * (a1 * b1 + c1 * d1), a1**2 + c1**2 - b1**2 - d1**2)
    ast = a1 * np.cos(th) + b1 * np.sin(th)
    cst = c1 * np.cos(th) + d1 * np.sin(th)
    E = np.hypot(ast, cst) or 1.0
    psi = np.arctan2(cst, ast) if rot else 0.0
    th = th if rot else 0.0
    kk = k[:, 0]
    R = np.array([[np.cos(psi), np.sin(psi)], [-np.sin(psi), np.cos(psi)]])
    out = np.empty((H, 4))
    for j in range(H):
        P = np.array([[np.cos(kk[j] * th), -np.sin(kk[j] * th)], [np.sin(kk[j] * th), np.cos(kk[j] * th)]])
        m = R @ np.array([[a[j], b[j]], [c[j], d[j]]]) @ P / E
        out[j] = [m[0, 0], m[0, 1], m[1, 0], m[1, 1]]
    return E, out.reshape(-1)


def main():
    mode, M, n, H, rot = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5] == "1"
    rows = [efa(*outline(i, n), H, rot) for i in range(1, M + 1)]
    if mode == "coeffs":
        for i, (E, c) in enumerate(rows, 1):
            print(i, repr(E), " ".join(repr(v) for v in c))
    else:
        np.savetxt(sys.argv[6], np.array([c for _, c in rows]), delimiter=",", fmt="%.17g")
        np.savetxt(sys.argv[6] + ".size", np.array([E for E, _ in rows]), fmt="%.17g")


if __name__ == "__main__":
    main()
