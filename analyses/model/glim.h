// Generalized linear model with one predictor, g(E[y]) = b + a·x, fitted by iteratively reweighted
// least squares; the binomial distribution has one trial per observation (y a proportion in [0, 1]).
// Vectors are used from index 1.
#pragma once

#include <string>

#include "numlib/types.h"

enum class Tglimdistrib { normal, gamma, binomial, poisson };
enum class Tglimlink { identity, reciprocal, log, logit };

struct Tglimmodel {
    Tglimdistrib distrib = Tglimdistrib::normal;
    Tglimlink link = Tglimlink::identity;

    // The model functions; each guard replaces its argument before the formula. A logarithm of a
    // value that is still not positive after the guards sets logerror (the result is then 0).
    double linkfun(double mu) const;
    double linkinvfun(double eta) const;
    double linkderivfun(double mu) const;
    double varfun(double mu) const;
    double devfun(double mu, double y) const;
    double sqresidfun(double mu, double y) const;
    double initfun(double y) const;

    mutable bool logerror = false;
};

struct Tglimresult {
    // False when the fit failed; nothing below is valid then. message is the text to show, empty
    // when the elimination has already shown its own (a singular system in an iteration).
    bool ok = false;
    std::string message;
    double a = 0, b = 0;     // slope and intercept
    double sea = 0, seb = 0; // their standard errors
    double phi = 1;          // dispersion (1 assumed for binomial and Poisson)
    double deviance = 0, pearson = 0, loglik = 0;
    double G = 0, p = 1; // likelihood-ratio test of the slope
    int iterations = 0;
};

// Checks the data against the model (the first failing pair gives the message) and fits it.
Tglimresult glimfit(const Tglimmodel& model, const TarrayD& x, const TarrayD& y, int N);
// Deviance of the intercept-only model.
double dev_interceptonly(const Tglimmodel& model, const TarrayD& y, int N);
