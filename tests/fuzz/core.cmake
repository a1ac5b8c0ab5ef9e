companion_fuzzer(core)
