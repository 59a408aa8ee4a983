# R 4.2 peers of the outline PCA and CAC tests, on the coefficient matrix and sizes that
# efapeer.py writes:
#     efapeer.py csv 8 16 4 0 /tmp/efa8.csv && Rscript efapeer.R /tmp/efa8.csv
args <- commandArgs(trailingOnly = TRUE)
X0 <- as.matrix(read.csv(args[1], header = FALSE))
sz <- scan(paste0(args[1], ".size"), quiet = TRUE)
options(digits = 17)

# PCA: prcomp with each loading column's sum made non-negative; groups 1-4 and 5-8.
p <- prcomp(X0)
s <- sign(colSums(p$rotation)); s[s == 0] <- 1
V <- sweep(p$rotation, 2, s, "*"); S <- sweep(p$x, 2, s, "*")
cat("eigenvalues", p$sdev[1:4]^2, "\n")
cat("V11 V21 V12", V[1, 1], V[2, 1], V[1, 2], "\n")
cat("scores s1 PC1, s1 PC2, s8 PC1", S[1, 1], S[1, 2], S[8, 1], "\n")
cat("means", colMeans(X0)[1:4], "\n")
g <- c(1, 1, 1, 1, 2, 2, 2, 2)
W <- X0
for (k in 1:2) W[g == k, ] <- sweep(X0[g == k, ], 2, colMeans(X0[g == k, ]))
cat("within", prcomp(W)$sdev[1]^2, "\n")
G <- sweep(rbind(colMeans(X0[g == 1, ]), colMeans(X0[g == 2, ])), 2, colMeans(rbind(colMeans(X0[g == 1, ]), colMeans(X0[g == 2, ]))))
cat("between", svd(G)$d[1]^2, "\n")

# CAC: group centring (no group: 0), then overall centring; a from the log sizes; the residual
# components by svd; scores from the coefficients centred over all rows.
cacrun <- function(X0, sv, g) {
  M <- nrow(X0)
  X <- X0
  for (k in unique(g[!is.na(g)]))
    X[which(g == k), ] <- sweep(X0[which(g == k), , drop = FALSE], 2, colMeans(X0[which(g == k), , drop = FALSE]))
  X[is.na(g), ] <- 0
  X <- sweep(X, 2, colMeans(X))
  a <- colSums(X * sv) / sum(sv^2); a <- a / sqrt(sum(a^2))
  R <- X - (X %*% a) %*% t(a); R <- sweep(R, 2, colMeans(R))
  s <- svd(R); d <- s$d^2 / (M - 1); V <- s$v
  sg <- sign(colSums(V)); sg[sg == 0] <- 1; V <- sweep(V, 2, sg, "*")
  C <- sweep(X0, 2, colMeans(X0))
  list(a = a, d = d, V = V, cacscore = C %*% a, rsc = C %*% V)
}
r <- cacrun(X0, log(sz), g)
cat("CAC a", r$a[1:4], "\n"); cat("RSC d", r$d[1:3], "pct", 100 * r$d[1] / sum(abs(r$d[1:6])), "\n")
cat("CAC scores s1 s8", r$cacscore[1], r$cacscore[8], "RSC1 s1", r$rsc[1, 1], "V11", r$V[1, 1], "\n")
r2 <- cacrun(X0, log(sz), c(1, 1, 1, NA, 2, 2, 2, 2))
cat("s4 ungrouped: a", r2$a[1:2], "d1", r2$d[1], "CAC score s4", r2$cacscore[4], "\n")
