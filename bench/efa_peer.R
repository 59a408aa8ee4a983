# Peer of bench_efa's BM_efa_pca_bootstrap: 999 bootstrap replicates of prcomp on a 500 x 160
# matrix (the coefficient count of 40 harmonics), percentages of variance per replicate.
#     Rscript bench/efa_peer.R
set.seed(5)
M <- 500; KM <- 160
X <- matrix(rnorm(M * KM), M, KM) %*% diag(1 / (1:KM))
t0 <- proc.time()
p <- prcomp(X)
pct <- matrix(0, 999, M - 1)
for (r in 1:999) {
  b <- prcomp(X[sample.int(M, M, replace = TRUE), ])
  ev <- b$sdev^2
  pct[r, seq_along(ev)] <- 100 * ev / sum(ev)
}
print(proc.time() - t0)
