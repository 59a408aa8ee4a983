# Peer of the text import and native file benchmarks: data.table's fread with one thread on the
# tab-separated file of numbers that bench_textimport writes (bench/peers.py passes its path).
# Reads it `runs` times in this one process and prints the processor time of each read, in
# seconds, one per line; the first read is the one with the process's memory still fresh.
#     Rscript bench/fread_peer.R file [runs]
suppressMessages(library(data.table))
setDTthreads(1)
args <- commandArgs(trailingOnly = TRUE)
runs <- if (length(args) > 1) as.integer(args[2]) else 1L
for (i in seq_len(runs)) {
  t <- proc.time()
  d <- fread(args[1], sep = "\t", nThread = 1L)
  e <- proc.time() - t
  stopifnot(nrow(d) == 100000L, ncol(d) == 50L)
  cat(sprintf("%.6f\n", e[["user.self"]] + e[["sys.self"]]))
  rm(d)
}
