// cctbx's direct summation of F over explicit scatterers: the peer the structure-factor benchmarks set beside our
// kernels, held in one place so that every one of them times the same peer call. Empty without cctbx.
#pragma once

#ifdef VX_HAVE_CCTBX
#include <cctbx/sgtbx/space_group_type.h>
#include <cctbx/uctbx.h>
#include <cctbx/xray/scatterer.h>
#include <cctbx/xray/scattering_type_registry.h>
#include <cctbx/xray/structure_factors_direct.h>

#include <complex>
#include <string>

namespace vx_bench {

// The benchmark fills the indices, the scatterers and the registry's form factors.
struct Direct_Peer {
  cctbx::uctbx::unit_cell cell;
  cctbx::sgtbx::space_group group;
  scitbx::af::shared<cctbx::miller::index<>> indices;
  scitbx::af::shared<cctbx::xray::scatterer<>> scatterers;
  cctbx::xray::scattering_type_registry registry;

  Direct_Peer(const scitbx::af::double6& parameters, const std::string& symbol)
      : cell(parameters), group(cctbx::sgtbx::space_group_type(symbol).group()) {}

  scitbx::af::shared<std::complex<double>> f_calc() const {
    return cctbx::xray::structure_factors::direct<>(cell, group, indices.const_ref(), scatterers.const_ref(),
                                                      registry)
        .f_calc();
  }
};

}  // namespace vx_bench
#endif
