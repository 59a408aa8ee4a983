# Peer of bench_nmds: MASS::isoMDS on the same counts (Bray-Curtis, 2D; 100 x 20, 200 x 50 and
# 300 x 60), from the same principal-coordinates start, timed; with the path of the benchmark
# program it also runs that and prints the ratios (Tavo / isoMDS; times above 1 mean Tavo is
# slower). The rank stress of isoMDS's configuration is scored as Tavo scores its own: the
# distances ordered ascending, each pair's target the first position of its dissimilarity's tie
# group. "growing" as the first argument times growing sizes and monoMDS instead (see the end).
#     Rscript bench/nmds_peer.R [build/bench/bench_nmds]
#     Rscript bench/nmds_peer.R growing [build/bench/bench_nmds build/bench/bench_linalg]
suppressPackageStartupMessages({
  library(MASS)
  library(vegan)
})

# The linear congruential sequence and the Poisson deviates of bench_nmds.cpp, step for step.
lcg <- new.env()
uniform <- function() {
  lcg$state <- (lcg$state * 1664525 + 1013904223) %% 4294967296
  floor(lcg$state / 256) / 16777216
}
poisson <- function(lambda) {
  L <- exp(-lambda); k <- 0; p <- 1
  repeat {
    p <- p * uniform()
    if (p <= L) return(k)
    k <- k + 1
  }
}
# kind 0: Gaussian responses along one gradient; kind 1: plain random Poisson counts.
nmdscounts <- function(kind, M, N, seed) {
  lcg$state <- seed
  Y <- matrix(0, M, N)
  if (kind == 0) {
    opt <- tol <- top <- numeric(N)
    for (j in 1:N) {
      opt[j] <- 100 * uniform(); tol[j] <- 5 + 15 * uniform(); top[j] <- 2 + 18 * uniform()
    }
    for (i in 1:M) {
      x <- 100 * (i - 1) / (M - 1)
      for (j in 1:N) Y[i, j] <- poisson(top[j] * exp(-(x - opt[j])^2 / (2 * tol[j]^2)))
    }
  } else {
    mu <- numeric(N)
    for (j in 1:N) mu[j] <- 0.5 + 4.5 * uniform()
    for (i in 1:M) for (j in 1:N) Y[i, j] <- poisson(mu[j])
  }
  Y
}

fastest <- function(f, times = 5) min(sapply(1:times, function(r) system.time(f())[["elapsed"]]))
rankstress <- function(d, X) {
  target <- rank(as.vector(d), ties.method = "min")
  r <- seq_along(target)
  sqrt(sum((target[order(as.vector(dist(X)))] - r)^2) / sum(as.numeric(r)^2))
}

args <- commandArgs(trailingOnly = TRUE)
if (length(args) == 0 || args[1] != "growing") {
  peer <- NULL
  for (kind in 0:1) for (seed in 1:3) for (size in list(c(100, 20), c(200, 50), c(300, 60))) {
    Y <- nmdscounts(kind, size[1], size[2], seed)
    d <- vegdist(Y, "bray")
    y0 <- cmdscale(d, 2)
    fit <- isoMDS(d, y0, trace = FALSE)
    peer <- rbind(peer, data.frame(
      kind = kind, seed = seed, M = size[1], N = size[2], total = sum(Y), rank = rankstress(d, fit$points),
      startK = isoMDS(d, y0, maxit = 0, trace = FALSE)$stress, K = fit$stress,
      cmdscale = fastest(function() cmdscale(d, 2)),
      isoMDS = fastest(function() isoMDS(d, y0, trace = FALSE))))
  }
  cat("isoMDS from cmdscale's start (times in s, stresses in %):\n")
  print(peer, digits = 4, row.names = FALSE)

  if (length(args) >= 1 && requireNamespace("jsonlite", quietly = TRUE)) {
    out <- system2(args[1], c("--benchmark_format=json"), stdout = TRUE, stderr = FALSE)
    runs <- jsonlite::fromJSON(paste(out, collapse = "\n"))$benchmarks
    scale <- c(ns = 1e-9, us = 1e-6, ms = 1e-3, s = 1)
    pick <- function(prefix, ...) {
      runs[startsWith(runs$name, paste0(paste(prefix, ..., sep = "/"), "/")), ]
    }
    start <- runs[startsWith(runs$name, "BM_nmds_pcostart/"), ]
    pcotime <- start$real_time * scale[start$time_unit]
    cat(sprintf("\nprincipal-coordinates start: %.1f ms\n", 1000 * pcotime))
    cat("kind     seed   size   total  stress: start -> end / isoMDS's   K: start -> end  K / isoMDS",
        "  time: one start / isoMDS   11 starts / one start (real, CPU)\n")
    for (r in seq_len(nrow(peer))) {
      p <- peer[r, ]
      one <- pick("BM_nmds_onestart", p$kind, p$seed, p$M, p$N)
      onetime <- one$real_time * scale[one$time_unit]
      onecpu <- one$cpu_time * scale[one$time_unit]
      eleven <- ""
      if (p$M == 200) {
        all <- pick("BM_nmds_elevenstarts", p$kind, p$seed, 200)
        eleven <- sprintf("%.1f, %.1f", all$real_time * scale[all$time_unit] / (pcotime + onetime),
                          all$cpu_time * scale[all$time_unit] / (pcotime + onecpu))
      }
      cat(sprintf("%-8s %4d %3d x %2d %6d   %.4f -> %.4f / %.4f (%.3f)   %5.2f -> %5.2f   %5.3f      %.3f (%.1f / %.1f ms)   %s\n",
                  c("gradient", "random")[p$kind + 1], p$seed, p$M, p$N, p$total, one$startstress, one$stress,
                  p$rank, one$stress / p$rank, one$startK, one$K, one$K / p$K, onetime / p$isoMDS,
                  1000 * onetime, 1000 * p$isoMDS, eleven))
      if (one$total != p$total) cat("  the counts differ from the benchmark's:", one$total, "\n")
    }
  }
}

# Growing sizes (Rscript bench/nmds_peer.R growing [build/bench/bench_nmds build/bench/bench_linalg]):
# gradient counts of M rows and 50 species (seed 1), Bray-Curtis; CPU seconds of R (its reference
# BLAS and LAPACK, one thread) for cmdscale(d, eig = TRUE), for isoMDS with cmdscale's start (the
# start included), for eigen(symmetric = TRUE) of the 1600-row matrix that cmdscale decomposes, for
# eleven isoMDS runs at 800 rows (cmdscale's start and ten uniform random ones) and for monoMDS from
# cmdscale's start on the 200 x 50 data of both kinds. With the two benchmark programs the same
# sizes run there too (after R, one after the other) and the ratios are printed (Tavo / R).
if (length(args) >= 1 && args[1] == "growing") {
  cpu <- function(f, times = 3) min(sapply(1:times, function(r) system.time(f())[["user.self"]]))
  sizes <- c(100, 200, 400, 800, 1600)
  grow <- NULL
  for (M in sizes) {
    d <- vegdist(nmdscounts(0, M, 50, 1), "bray")
    times <- if (M >= 1600) 1 else 3
    grow <- rbind(grow, data.frame(
      M = M, cmdscale = cpu(function() cmdscale(d, eig = TRUE), times),
      isoMDS = cpu(function() isoMDS(d, cmdscale(d, 2), trace = FALSE), times)))
  }
  cat("R, CPU seconds:\n")
  print(grow, digits = 4, row.names = FALSE)
  d <- as.matrix(vegdist(nmdscounts(0, 1600, 50, 1), "bray"))
  B <- -0.5 * d^2
  B <- B - rowMeans(B) - rep(colMeans(B), each = nrow(B)) + mean(B)
  eig1600 <- cpu(function() eigen(B, symmetric = TRUE), 1)
  cat(sprintf("eigen(symmetric = TRUE), 1600 x 1600: %.2f s\n", eig1600))
  d800 <- vegdist(nmdscounts(0, 800, 50, 1), "bray")
  set.seed(1)
  starts <- c(list(cmdscale(d800, 2)), lapply(1:10, function(r) matrix(runif(1600), 800, 2)))
  eleven <- cpu(function() for (y in starts) isoMDS(d800, y, trace = FALSE), 1)
  cat(sprintf("eleven isoMDS runs at 800 rows: %.2f s\n", eleven))
  mono <- NULL
  for (kind in 0:1) for (seed in 1:3) {
    d <- vegdist(nmdscounts(kind, 200, 50, seed), "bray")
    y0 <- cmdscale(d, 2)
    mono <- rbind(mono, data.frame(kind = kind, seed = seed,
                                   monoMDS = cpu(function() monoMDS(d, y = y0, k = 2), 10) ))
  }
  cat("monoMDS from cmdscale's start, 200 x 50, CPU seconds:\n")
  print(mono, digits = 4, row.names = FALSE)
  if (length(args) >= 3 && requireNamespace("jsonlite", quietly = TRUE)) {
    bench <- function(program, filter) {
      out <- system2(program, c(shQuote(paste0("--benchmark_filter=", filter)), "--benchmark_format=json"),
                     stdout = TRUE, stderr = FALSE)
      jsonlite::fromJSON(paste(out, collapse = "\n"))$benchmarks
    }
    scale <- c(ns = 1e-9, us = 1e-6, ms = 1e-3, s = 1)
    runs <- bench(args[2], "growing|elevenstarts/0/1/800|onestart/[01]/[123]/200/")
    cputime <- function(name) {
      r <- runs[runs$name == name, ]
      r$cpu_time * scale[r$time_unit]
    }
    cat("\nM      one start (s): Tavo / isoMDS   try (ms) and per doubling   PCoA (s): Tavo / cmdscale\n")
    previous <- NA
    for (k in seq_along(sizes)) {
      M <- sizes[k]
      one <- runs[runs$name == sprintf("BM_nmds_growing/%d/iterations:1/process_time", M), ]
      pconame <- sprintf("BM_pco_growing/%d/iterations:1/process_time", M)
      pco <- if (any(runs$name == pconame)) sprintf("%.3f / %.3f = %.2f", cputime(pconame), grow$cmdscale[k],
                                                    cputime(pconame) / grow$cmdscale[k]) else ""
      onetime <- one$start + one$prep + one$run
      cat(sprintf("%-6d %.3f / %.3f = %.2f        %.3f %s      %s\n", M, onetime, grow$isoMDS[k],
                  onetime / grow$isoMDS[k], one$try, if (is.na(previous)) "" else sprintf("x%.2f", one$try / previous),
                  pco))
      previous <- one$try
    }
    e <- bench(args[3], "BM_eigen/1600")
    cat(sprintf("eigen 1600: %.2f s / %.2f s = %.2f\n", e$cpu_time * scale[e$time_unit], eig1600,
                e$cpu_time * scale[e$time_unit] / eig1600))
    el <- cputime("BM_nmds_elevenstarts/0/1/800/iterations:3/process_time/real_time")
    cat(sprintf("eleven starts at 800 rows (CPU of all threads): %.2f s / %.2f s = %.2f\n", el, eleven, el / eleven))
    for (r in seq_len(nrow(mono))) {
      one <- runs[startsWith(runs$name, sprintf("BM_nmds_onestart/%d/%d/200/50/", mono$kind[r], mono$seed[r])), ]
      cat(sprintf("one start, %s seed %d, 200 x 50: %.4f s / monoMDS %.4f s = %.2f\n",
                  c("gradient", "random")[mono$kind[r] + 1], mono$seed[r], one$cpu_time * scale[one$time_unit],
                  mono$monoMDS[r], one$cpu_time * scale[one$time_unit] / mono$monoMDS[r]))
    }
  }
}
