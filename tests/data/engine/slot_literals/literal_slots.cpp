// Lines the slot check must list (3 to 6) and lines it must pass (8 to 13); never compiled.
void slots(Record& pp, Pattern& p, int j, int n) {
  pp.Val(6) = 1.0f;
  p.Glb_Code(13 + j) = 0.0f;
  slot(95, n);
  pp.Code(2 * n + 83) = 0.0f;
  // The cell a is Val(6) when read.
  pp.Val(RD::slot::Cell_A) = 1.0f;
  set.Code(1, n) = 0.0f;
  p.Glb(RD::glb::Back(j)) = 0.0f;
  pp.Num(j + 5) = 0;
  write("Val(6)");
  metric.GR(1, 1) = 0.0f;
}
